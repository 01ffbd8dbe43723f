# A single-node Slurm cluster on this machine for the workflow test, sourced by explore_test.sh.
#
#   slurm_start DIR    munged, slurmctld and slurmd, with their key, socket and slurm.conf
#                      written to DIR; exports SLURM_CONF; returns 77 with a reason
#                      on standard output when that cannot be done here
#   slurm_stop         stops exactly the daemons slurm_start started
#
# The daemons run as root (munged as user munge), with process tracking through /proc and no
# task plugin, so neither cgroups nor the accounting daemon are needed.

SLURM_STARTED_PIDS=()

slurm_missing() {
  local tool
  for tool in munged slurmctld slurmd sbatch sinfo scancel; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "$tool"; return; }
  done
}

free_port() {
  "${PYTHON:-python3}" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The cluster has a munged of its own, with its own key and socket under DIR: another test's
# cluster on the same machine neither shares it nor stops it.
MUNGE_SOCKET=
munge_answers() { munge -S "$MUNGE_SOCKET" -n 2>/dev/null | unmunge -S "$MUNGE_SOCKET" >/dev/null 2>&1; }

start_munged() {
  # The socket's directory must be open to every user, the key's to munge alone.
  local dir=$1/munge private=$1/munge/private
  mkdir -p "$private" && chown munge:munge "$dir" "$private" && chmod 0755 "$dir" && chmod 0700 "$private" || return 1
  MUNGE_SOCKET=$dir/munge.socket
  if [ ! -s "$private/munge.key" ]; then
    dd if=/dev/urandom of="$private/munge.key" bs=1024 count=1 2>/dev/null || return 1
    chown munge:munge "$private/munge.key"
    chmod 0400 "$private/munge.key"
  fi
  runuser -u munge -- /usr/sbin/munged --socket="$MUNGE_SOCKET" --key-file="$private/munge.key" \
    --pid-file="$dir/munged.pid" --log-file="$private/munged.log" --seed-file="$private/munged.seed" || return 1
  local i
  for i in $(seq 50); do
    munge_answers && { SLURM_STARTED_PIDS+=("$(cat "$dir/munged.pid")"); return 0; }
    sleep 0.1
  done
  return 1
}

write_slurm_conf() {
  local dir=$1 host=$2
  cat >"$dir/slurm.conf" <<EOF
ClusterName=ploxentest
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$MUNGE_SOCKET
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
# Start jobs as soon as CPUs free up (the default waits up to 3 s to batch them).
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
MinJobAge=30
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=ploxen Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
}

slurm_start() {
  local dir=$1 host missing
  missing=$(slurm_missing)
  [ -z "$missing" ] || { echo "Slurm is not installed ($missing missing; apt-get install slurm-wlm munge)"; return 77; }
  [ "$(id -u)" -eq 0 ] || { echo "the Slurm daemons need root to start"; return 77; }
  host=$(hostname -s)
  mkdir -p "$dir/state" "$dir/spool"
  start_munged "$dir" || { echo "munged could not be started:"; tail -n 5 "$dir/munge/private/munged.log" 2>/dev/null; return 77; }
  write_slurm_conf "$dir" "$host"
  export SLURM_CONF=$dir/slurm.conf
  /usr/sbin/slurmctld -D -c -f "$SLURM_CONF" >"$dir/slurmctld.out" 2>&1 &
  SLURM_STARTED_PIDS+=($!)
  /usr/sbin/slurmd -D -f "$SLURM_CONF" -N "$host" >"$dir/slurmd.out" 2>&1 &
  SLURM_STARTED_PIDS+=($!)
  local i
  for i in $(seq 150); do
    if sinfo -h -o %T 2>/dev/null | grep -qx 'idle'; then
      return 0
    fi
    sleep 0.2
  done
  echo "the Slurm node did not come up; its logs:"
  tail -n 20 "$dir"/slurmctld.log "$dir"/slurmd.log 2>/dev/null
  return 1
}

slurm_stop() {
  [ -n "${SLURM_CONF:-}" ] && scancel --user="$(id -un)" >/dev/null 2>&1
  local pid
  for pid in "${SLURM_STARTED_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  local i
  for pid in "${SLURM_STARTED_PIDS[@]}"; do
    for i in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  done
  SLURM_STARTED_PIDS=()
}
