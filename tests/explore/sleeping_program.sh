#!/usr/bin/env bash
# A program that never finishes on its own, for the time-limit test: it records the pid of the
# process it leaves running, so the test can see that the limit stopped that one too.
sleep 600 &
echo $! >sleeping.pid
wait
