# Helpers of the install and package tests.

# Runs quotio ($1) in batch mode on the offscreen platform: evaluates a small
# input file into an output file in $2 (a scratch folder) and checks it. The
# program stays open after a batch, so it is ended once the output is whole.
check_batch_run() {
  local program=$1 work=$2
  mkdir -p "$work/run" "$work/config"
  chmod 700 "$work/run"
  printf '# check\r\n1/2+1/3\r\n2^-2\r\n' >"$work/in.txt"
  local expected
  expected=$(printf '# check\r\n1/2+1/3 = 5/6\r\n2^-2 = 1/4\r\n')
  # The program's whole environment, none of the caller's.
  env -i PATH="$PATH" LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME="$work" QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
    "$program" "$work/in.txt" "$work/out.txt" &
  local pid=$! i
  for ((i = 0; i < 300; i++)); do
    [[ -f $work/out.txt && $(cat "$work/out.txt") == "$expected" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ ! -f $work/out.txt || $(cat "$work/out.txt") != "$expected" ]]; then
    echo "batch run of $program: unexpected output:"
    cat -A "$work/out.txt" 2>/dev/null || echo "(no output file)"
    return 1
  fi
}

# Fails with a listing when the two sorted lists differ.
same_files() {
  local what=$1 expected=$2 actual=$3
  if [[ $expected != "$actual" ]]; then
    echo "$what differ from the expected:"
    diff <(echo "$expected") <(echo "$actual") || true
    return 1
  fi
}
