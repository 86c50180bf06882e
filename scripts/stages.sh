# Sourced: runs named stages side by side, each a shell function, once the
# stages it needs have passed. Each stage writes to a log of its own, printed
# whole when it ends, so that the output of stages that overlap is never mixed.
# The first stage to fail stops every other one; so does Ctrl+C. A stage is
# stopped with everything it started, whatever detached itself from it (Wine's
# server, browsers, D-Bus): each process of the stage carries the stage's tag
# in its environment, and every process that carries it is ended.
# A stage may be declared in a lane: one stage of a lane runs at a time, so
# that stages that must not meet (two that time draws) never do, and so that
# no more run at once than the lanes allow.
#   stage NAME FUNCTION [NEEDED_STAGE...]              declares a stage
#   lane_stage LANE NAME FUNCTION [NEEDED_STAGE...]    declares a stage in a lane
#   run_stages LOG_DIR                                 runs them all; fails if any failed
# Stages start in the order they are declared, as soon as they can.
# Needs bash 5.1 (wait -p).

declare -a stage_order=()
declare -A stage_function=() stage_needs=() stage_state=() stage_pid=() stage_started=() stage_lane=()
stage_tag_prefix="estrazia-test-$$-$(date +%s%N)"

stage() {
    local name=$1 function=$2
    shift 2
    stage_order+=("$name")
    stage_function[$name]=$function
    stage_needs[$name]="$*"
    stage_state[$name]=waiting
}

lane_stage() {
    local lane=$1
    shift
    stage "$@"
    stage_lane[$1]=$lane
}

# Whether a stage of LANE runs.
lane_busy() {
    local name
    for name in "${stage_order[@]}"; do
        [ "${stage_state[$name]}" = running ] && [ "${stage_lane[$name]:-}" = "$1" ] && return 0
    done
    return 1
}

# The processes whose environment holds the tag STAGE's processes carry.
stage_processes() {
    grep -lsxzF -- "ESTRAZIA_TEST_STAGE=$stage_tag_prefix/$1" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}

# Ends whatever of STAGE still runs: asks first, then after a grace period forces it.
stop_stage() {
    local name=$1 signal=TERM pids round
    # The stage's shells first, so that they start nothing more; they carry no tag.
    if [ -n "${stage_pid[$name]:-}" ]; then
        kill -TERM "${stage_pid[$name]}" "$(cat "$stage_logs/$name.pid" 2>/dev/null)" 2>/dev/null || true
    fi
    for round in $(seq 50); do
        pids=$(stage_processes "$name")
        [ -n "$pids" ] || return 0
        [ "$round" -lt 40 ] || signal=KILL
        # shellcheck disable=SC2086
        kill -"$signal" $pids 2>/dev/null || true
        sleep 0.25
    done
    echo "stages: processes of $name outlived SIGKILL: $(stage_processes "$name" | tr '\n' ' ')" >&2
}

start_stage() {
    local name=$1
    stage_started[$name]=$SECONDS
    (
        export ESTRAZIA_TEST_STAGE="$stage_tag_prefix/$name"
        # The function in a subshell of its own, so that errexit holds in it; this
        # one then reads the processor time of everything the stage waited for.
        ("${stage_function[$name]}") >"$stage_logs/$name.log" 2>&1 &
        echo $! >"$stage_logs/$name.pid"
        status=0
        wait $! || status=$?
        times >"$stage_logs/$name.times"  # not in a pipeline: a subshell there would count nothing
        exit "$status"
    ) &
    stage_pid[$name]=$!
    stage_state[$name]=running
    echo "-- started: $name"
}

# Seconds of processor time (user + system) in a `times` line such as "1m2.5s 0m3.0s".
processor_seconds() {
    awk 'NR == 2 { total = 0; for (i = 1; i <= 2; i++) { split($i, part, "m"); total += part[1] * 60 + part[2] } printf "%d", total }' "$1" 2>/dev/null ||
        echo "?"
}

finish_stage() {
    local name=$1 status=$2 wall=$((SECONDS - stage_started[$1]))
    stage_pid[$name]=""
    # Nothing a stage started outlives it, as it passes or fails.
    stop_stage "$name"
    local cpu
    cpu=$(processor_seconds "$stage_logs/$name.times")
    echo "======== $name: $([ "$status" -eq 0 ] && echo passed || echo "FAILED (status $status)"), ${wall} s, processor ${cpu} s; its log ($stage_logs/$name.log):"
    cat "$stage_logs/$name.log"
    echo "======== end of $name's log"
    printf '%s\t%s\t%s\t%s\n' "$name" "$([ "$status" -eq 0 ] && echo passed || echo failed)" "$wall" "$cpu" >>"$stage_logs/summary.tsv"
    stage_state[$name]=$([ "$status" -eq 0 ] && echo passed || echo failed)
}

stop_all_stages() {
    local name
    for name in "${stage_order[@]}"; do
        [ "${stage_state[$name]}" = running ] || continue
        stop_stage "$name"
        stage_state[$name]=stopped
        echo "-- stopped: $name, after $((SECONDS - stage_started[$name])) s; its log so far is $stage_logs/$name.log"
    done
}

print_summary() {
    echo "stage | result | wall s | processor s"
    awk -F '\t' '{ printf "%s | %s | %s | %s\n", $1, $2, $3, $4 }' "$stage_logs/summary.tsv"
    echo "all stages: $((SECONDS - stages_began)) s"
}

run_stages() {
    stage_logs=$1
    rm -rf "$stage_logs"
    mkdir -p "$stage_logs"
    stages_began=$SECONDS
    trap 'trap - INT TERM; echo "-- interrupted: stopping every stage"; stop_all_stages; exit 130' INT TERM
    local name need ready finished status failed=""
    while :; do
        for name in "${stage_order[@]}"; do
            [ "${stage_state[$name]}" = waiting ] || continue
            ready=yes
            for need in ${stage_needs[$name]}; do
                [ "${stage_state[$need]}" = passed ] || ready=""
            done
            if [ -n "$ready" ] && [ -n "${stage_lane[$name]:-}" ] && lane_busy "${stage_lane[$name]}"; then
                ready=""
            fi
            [ -z "$ready" ] || start_stage "$name"
        done
        running=""
        for name in "${stage_order[@]}"; do
            [ "${stage_state[$name]}" != running ] || running=yes
        done
        [ -n "$running" ] || break
        status=0
        wait -n -p finished || status=$?
        for name in "${stage_order[@]}"; do
            [ "${stage_pid[$name]:-}" = "$finished" ] || continue
            finish_stage "$name" "$status"
            [ "$status" -eq 0 ] || failed=$name
        done
        if [ -n "$failed" ]; then
            echo "-- $failed failed: stopping the other stages"
            stop_all_stages
            break
        fi
    done
    trap - INT TERM
    print_summary
    if [ -n "$failed" ]; then
        echo "FAILED: stage $failed (its whole log is above, and in $stage_logs/$failed.log)" >&2
        return 1
    fi
    for name in "${stage_order[@]}"; do
        [ "${stage_state[$name]}" = passed ] || { echo "FAILED: stage $name never ran" >&2; return 1; }
    done
}
