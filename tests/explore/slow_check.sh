#!/usr/bin/env bash
# ploxen-check ($PLOXEN_SLOW_CHECK) a second late, so that the Slurm test finds a job running.
sleep 1
exec "$PLOXEN_SLOW_CHECK" "$@"
