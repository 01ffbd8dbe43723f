# A single-node Slurm cluster on this machine for the workflow test, sourced by explore_test.sh.
#
#   slurm_start DIR    munged (unless one answers already), slurmctld and slurmd, with a
#                      slurm.conf written to DIR; exports SLURM_CONF; returns 77 with a reason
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

munge_answers() { munge -n 2>/dev/null | unmunge >/dev/null 2>&1; }

free_port() {
  "${PYTHON:-python3}" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_munged() {
  munge_answers && return 0
  local dir
  for dir in /run/munge /var/log/munge /var/lib/munge /etc/munge; do
    mkdir -p "$dir" && chown munge:munge "$dir" || return 1
  done
  chmod 0755 /run/munge
  chmod 0700 /etc/munge /var/lib/munge /var/log/munge
  if [ ! -s /etc/munge/munge.key ]; then
    if command -v mungekey >/dev/null || [ -x /usr/sbin/mungekey ]; then
      PATH=$PATH:/usr/sbin mungekey --create --keyfile=/etc/munge/munge.key || return 1
    else
      PATH=$PATH:/usr/sbin create-munge-key -f || return 1
    fi
    chown munge:munge /etc/munge/munge.key
    chmod 0400 /etc/munge/munge.key
  fi
  runuser -u munge -- /usr/sbin/munged --pid-file=/run/munge/munged.pid || return 1
  local i
  for i in $(seq 50); do
    munge_answers && { SLURM_STARTED_PIDS+=("$(cat /run/munge/munged.pid)"); return 0; }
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
  start_munged || { echo "munged could not be started"; return 77; }
  host=$(hostname -s)
  mkdir -p "$dir/state" "$dir/spool"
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
