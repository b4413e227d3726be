#!/usr/bin/env bash
# A real Slurm cluster on this host: munged, slurmctld and slurmd started under a temporary
# folder (their own slurm.conf, munge key, state, spool and logs; no system file touched), and
# stopped by their process numbers however the test ends. The run.env, job-array script
# and submit commands of docs/many-machines.md are taken from it and run as they stand there, with
# the folders and sizes of this test put in: the merged report must equal a single run's byte for
# byte; then tasks fail for real (scancel, SIGKILL, a missing program), one merge names them all
# instead of waiting for ever, and its commands for playing them again make the report whole.
# Usage: slurm_test.sh PROGRAM RECIPES_MD EXAMPLES_DIR
set -euo pipefail
program=$1 readme=$2 examples=$3

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}

for command in munged slurmctld slurmd sbatch squeue scontrol scancel sinfo; do
  command -v "$command" >/dev/null ||
    skip "$command is not installed (scripts/install-deps installs slurm-wlm and munge)"
done

work=$(mktemp -d /tmp/varkonix-slurm-XXXXXX)
pids=()
stop_cluster() {
  local status=$?
  if [ -n "${SLURM_CONF:-}" ] && [ -n "${ctld_pid:-}" ]; then
    local jobs
    jobs=$(squeue -h -o %A 2>/dev/null || true)
    [ -n "$jobs" ] && scancel $jobs 2>/dev/null || true
    for _ in $(seq 50); do
      [ -z "$(squeue -h -o %A 2>/dev/null || true)" ] && break
      sleep 0.2
    done
  fi
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for log in "$work"/log/*; do
      [ -s "$log" ] || continue
      echo "--- $log"
      tail -n 30 "$log"
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop_cluster EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A TCP port that nothing listens on now.
in_use() {
  local hex
  hex=$(printf ':%04X ' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | grep -q "$hex"
}
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    if ! in_use "$port"; then
      echo "$port"
      return
    fi
  done
  skip "no free TCP port found"
}

mkdir -p "$work"/{munge,state,spool,log,runs}
chmod 755 "$work" "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
socket=$work/munge/munge.socket
munged --foreground --force --socket="$socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
  --log-file="$work/log/munged.log" >"$work/log/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  [ -S "$socket" ] && break
  sleep 0.2
done
[ -S "$socket" ] || { cat "$work/log/munged.out"; skip "munged did not start"; }

node=$(hostname -s)
user=$(id -un)
controller_port=$(free_port)
node_port=$(free_port)
cat >"$work/slurm.conf" <<EOF
ClusterName=varkonix-test
SlurmctldHost=$node(127.0.0.1)
SlurmUser=$user
SlurmdUser=$user
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
ReturnToService=2
MinJobAge=600
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=16 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
slurmctld -D -i -f "$SLURM_CONF" >"$work/log/slurmctld.out" 2>&1 &
pids+=($!)
ctld_pid=$!
slurmd -D -N "$node" -f "$SLURM_CONF" >"$work/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  [ "$(sinfo -h -n "$node" -o %T 2>/dev/null || true)" = idle ] && break
  sleep 0.2
done
if [ "$(sinfo -h -n "$node" -o %T 2>/dev/null || true)" != idle ]; then
  tail -n 20 "$work"/log/slurm*.out "$work"/log/slurm*.log 2>/dev/null || true
  skip "slurmctld and slurmd did not bring the node up"
fi

# --- The recipe's pieces ---

# The body of the first ```sh block of the recipes with a line that matches $1.
readme_block() {
  awk -v pattern="$1" '
    /^```sh$/ { inside = 1; lines = ""; found = 0; next }
    /^```$/ && inside { inside = 0; if (found) { printf "%s", lines; exit } next }
    inside { if ($0 ~ pattern) found = 1; lines = lines $0 "\n" }
  ' "$readme"
}
script=$work/shards.sh
# One core a task: each shard then plays long enough to be stopped on purpose while it plays.
readme_block '^#SBATCH' | sed 's/^#SBATCH --cpus-per-task=.*/#SBATCH --cpus-per-task=1/' >"$script"
head -n 1 "$script" | grep -q '^#!' || fail "no job-array script in the recipes"
grep -q '^#SBATCH --cpus-per-task=1$' "$script" || fail "the job-array script asks no cores"
environment=$(readme_block '^VARKONIX=')
submit=$(readme_block '--array=1-')
rerun=$(readme_block 'array="[$]AGAIN"')
[ -n "$environment" ] && [ -n "$submit" ] && [ -n "$rerun" ] ||
  fail "the recipes lack run.env, the submit commands or the commands to play a shard again"

# The program as the nodes find it: a link, removed to play a node that lacks it.
mkdir -p "$work/bin"
node_program=$work/bin/varkonix
ln -s "$program" "$node_program"
seed=7 shards=6
declare -A value=([VARKONIX]=$node_program [ROBOTS]=$examples [CONFIG]=tournament.cfg
  [SEED]=$seed [SHARDS]=$shards)
# The recipe's run.env with this test's values: every name it has must be known here.
run_env() {
  local name
  while IFS='=' read -r name _; do
    [ -n "$name" ] || continue
    [ -n "${value[$name]+set}" ] || fail "run.env names $name, which this test does not know"
    printf '%s=%q\n' "$name" "${value[$name]}"
  done <<<"$environment"
}
# Runs the recipe's commands in the run folder $1, with the folder and the script where the recipe
# names its own; the array's job number they get is left in the folder's .jobid.
as_in_readme() {
  local run=$1 commands=$2
  commands=${commands//\~\/runs\/seed7/$run}
  commands=${commands//\~\/varkonix\/shards.sh/$script}
  (cd "$run" && bash -eu -c "$commands"$'\n''echo "$JOBID" >.jobid')
}
# Waits until the cluster has none of the jobs "$@" (default: any) left, at most five minutes; a
# job held by a dependency that can no longer be met would wait for ever.
wait_for_jobs() {
  local which=()
  [ $# -gt 0 ] && which=(-j "$(IFS=,; echo "$*")")
  for _ in $(seq 1500); do
    [ -z "$(squeue -h "${which[@]}" -o %A 2>/dev/null)" ] && return
    if squeue -h -o %r | grep -q DependencyNeverSatisfied; then
      squeue
      fail "a job waits for ever on one that failed"
    fi
    sleep 0.2
  done
  squeue
  fail "jobs still queued or running after five minutes"
}
# Waits until shard $2's file of the run folder $1 holds a match, while its task plays.
wait_for_a_match() {
  for _ in $(seq 600); do
    { zcat "$1/shard$2.jsonl.gz" 2>/dev/null || true; } | grep -q '"type":"match"' && return
    sleep 0.05
  done
  fail "shard $2 wrote no match within a minute"
}
# The process of the program that writes the file $1.
writer_of() {
  local process program arguments
  for process in /proc/[0-9]*; do
    { IFS= read -r -d '' program <"$process/cmdline"; } 2>/dev/null || continue
    [ "$program" = "$node_program" ] || continue
    arguments=$(tr '\0' '\n' <"$process/cmdline" 2>/dev/null) || continue
    grep -qxF -- "$1" <<<"$arguments" && echo "${process#/proc/}"
  done
  return 0
}
# The process of the program that writes shard $2 of the run folder $1, once its task plays.
wait_for_writer() {
  local pid=
  for _ in $(seq 600); do
    pid=$(writer_of "$1/shard$2.jsonl.gz")
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.05
  done
  fail "task $2's program did not start" >&2
}
state_of() {
  scontrol -o show job "$1" | grep -o 'JobState=[A-Z]*' | cut -d= -f2
}

# The recipe for the series of run.env's SERIES: a whole run first, whose merged report must be
# the single run's $1; then one whose tasks fail for real, in three ways at once: task 2 stopped
# by scancel while it plays, task 4's program killed by SIGKILL while it writes, tasks 5 and 6
# started on a node that lacks the program. One merge names them all, the recipe's commands play
# exactly those again (2 and 4 going on with what their compressed files kept), and the report
# comes out whole.
play_recipe() {
  local expected=$1 name=$2
  local run=$work/runs/$name-whole
  mkdir -p "$run"
  run_env >"$run/run.env"
  as_in_readme "$run" "$submit"
  wait_for_jobs
  [ -f "$run/report.txt" ] || { cat "$run"/*.out; fail "$name: the merge wrote no report"; }
  cmp "$expected" "$run/report.txt" || fail "$name: the merged report differs from the single run"
  [ "$(ls "$run"/shard*.jsonl.gz | wc -l)" -eq "$shards" ] || fail "$name: not one file per shard"

  run=$work/runs/$name-failing
  mkdir -p "$run"
  run_env >"$run/run.env"
  # The tasks one at a time, in order, so that each failure comes to the task meant: the node
  # drained while the recipe submits, the array's throttle set, the merge held until the node
  # has its program again.
  scontrol update NodeName="$node" State=DRAIN Reason=varkonix-test
  as_in_readme "$run" "$submit"
  local job merge_job
  job=$(cat "$run/.jobid")
  merge_job=$(squeue -h -n varkonix-merge -o %A)
  scontrol update JobId="$job" ArrayTaskThrottle=1
  scontrol hold "$merge_job"
  scontrol update NodeName="$node" State=RESUME
  # Each task meant to fail is frozen (SIGSTOP) once it has written a match, so that it cannot
  # finish before its failure comes, however fast the machine.
  local pid
  pid=$(wait_for_writer "$run" 2)
  wait_for_a_match "$run" 2
  kill -STOP "$pid"
  scancel "${job}_2"
  kill -CONT "$pid"  # Slurm sends SIGCONT with its SIGTERM too; the task stops on the SIGTERM
  pid=$(wait_for_writer "$run" 4)
  wait_for_a_match "$run" 4
  kill -STOP "$pid"
  rm "$node_program"
  kill -KILL "$pid"
  wait_for_jobs "$job"
  ln -s "$program" "$node_program"
  scontrol release "$merge_job"
  wait_for_jobs
  local k
  for k in 1 3; do
    [ "$(state_of "${job}_$k")" = COMPLETED ] || fail "$name: task $k did not complete"
  done
  [ "$(state_of "${job}_2")" = CANCELLED ] || fail "$name: task 2 was not cancelled"
  for k in 4 5 6; do
    [ "$(state_of "${job}_$k")" = FAILED ] || fail "$name: task $k did not fail"
  done
  grep -q "No such file or directory" "$run/slurm-${job}_5.out" ||
    fail "$name: task 5 did not miss its program: $(cat "$run/slurm-${job}_5.out")"
  grep -q "varkonix: to go on: " "$run/slurm-${job}_2.out" ||
    fail "$name: task 2 said no way to go on: $(cat "$run/slurm-${job}_2.out")"
  [ ! -e "$run/report.txt" ] && [ ! -e "$run/report.new" ] ||
    fail "$name: a report was left although shards failed"
  grep -q "shard2.jsonl.gz:[0-9]*: cut short" "$run/merge.out" || fail "$name: $(cat "$run/merge.out")"
  grep -q "shard4.jsonl.gz" "$run/merge.out" || fail "$name: $(cat "$run/merge.out")"
  grep -q "varkonix: --merge: shards 5 and 6 of $shards are missing" "$run/merge.out" ||
    fail "$name: $(cat "$run/merge.out")"
  grep -qx "varkonix: --merge: shards to play again: 2,4,5,6 of $shards" "$run/merge.out" ||
    fail "$name: the merge does not list the shards to play again: $(cat "$run/merge.out")"
  as_in_readme "$run" "$rerun"
  local again
  again=$(cat "$run/.jobid")
  wait_for_jobs
  [ -f "$run/report.txt" ] || { cat "$run/merge.out"; fail "$name: the merge after the re-run wrote no report"; }
  cmp "$expected" "$run/report.txt" || fail "$name: the report after the re-run differs from the single run"
  for k in 2 4; do
    grep -q "varkonix: --resume: [1-9][0-9]* matches kept in" "$run/slurm-${again}_$k.out" ||
      fail "$name: task $k did not go on with what it kept: $(cat "$run/slurm-${again}_$k.out")"
  done
  [ "$(ls "$run"/slurm-"${again}"_*.out | wc -l)" -eq 4 ] || fail "$name: not exactly 4 tasks again"
}

# Enough matches that a shard on one core plays for a few seconds: its results file shows a
# match after the first second (when the writer first flushes), and the task is frozen then.
matches=54000
value[SERIES]="--batch --matches $matches"
expected=$work/expected.txt
(cd "$examples" && "$program" --batch --seed "$seed" --matches "$matches" tournament.cfg >"$expected")
play_recipe "$expected" batch

# The same recipe plays a league: run.env names it, and the merge reads its shards.
value[SERIES]="--league --pool . --rounds 1500"
expected=$work/expected-league.txt
(cd "$examples" && "$program" --league --pool . --rounds 1500 --seed "$seed" tournament.cfg \
  >"$expected" 2>/dev/null)
play_recipe "$expected" league

echo "slurm: the recipe's job array merged into the single run's report, for a batch and a league; tasks failed for real three ways at once (scancel, SIGKILL, a node without the program), named by one merge and played again, the stopped ones going on with what they kept"
