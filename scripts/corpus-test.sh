#!/usr/bin/env bash
# Runs `velmora-expand --check-items` over the sources of real crates that
# Debian packages as librust-*-dev: every struct, enum, union and impl item of
# every .rs file must parse as the macros parse it, no file may fail to lex,
# and the tool must neither crash nor hang. Each crate's files printed back by
# the expansion (they hold no macro items) must give the same items again.
# Installs the packages with apt-get (as root), so it needs a Debian machine;
# under a minute on 2 cores once they are installed.
#
#   scripts/corpus-test.sh [PATH-TO-velmora-expand]   (default: build/default/tools/expand/velmora-expand)
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${1:-build/default/tools/expand/velmora-expand}
# Seconds one crate may take before the tool counts as hung.
time_limit=300

# Debian package names without librust- and -dev.
crates=(
  serde serde-json tokio regex regex-syntax clap syn quote proc-macro2 rand libc log anyhow
  thiserror itertools bytes futures hashbrown memchr once-cell smallvec bitflags nom chrono
  crossbeam-utils parking-lot indexmap unicode-width aho-corasick time url rayon toml walkdir
  tempfile backtrace
)

# Files that rustc would refuse on their own, taken out with the reason (paths
# below /usr/share/cargo/registry).
excluded=(
  # `impl !Trait {}` and `impl !! {}`: rustc 1.95 refuses them while parsing,
  # even cfg'd out ("inherent impls cannot be negative").
  syn-1.0.107/tests/test_item.rs
)

if [[ ! -x $tool ]]; then
  echo "corpus-test: $tool is not built (cmake --preset default && cmake --build --preset default)" >&2
  exit 2
fi
if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
  echo "corpus-test: needs apt-get and dpkg (a Debian machine) to install the crate sources" >&2
  exit 2
fi
packages=()
for crate in "${crates[@]}"; do packages+=("librust-$crate-dev"); done
if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "corpus-test: run as root to install ${packages[*]}" >&2
    exit 2
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

registry=/usr/share/cargo/registry

# The edition of the crate whose Cargo.toml is $1: the [package] table's, or
# 2015 when it names none.
crate_edition() {
  awk '/^\[/ { in_package = ($0 == "[package]") }
       in_package && /^edition *=/ { gsub(/[^0-9]/, ""); print; found = 1; exit }
       END { if (!found) print "2015" }' "$1"
}

is_excluded() {
  local file=${1#"$registry"/}
  for entry in "${excluded[@]}"; do [[ $file == "$entry" ]] && return 0; done
  return 1
}

# Runs the tool on one crate's files; prints its report lines, leaves its
# summary in $summary and returns its status (124 when it timed out).
check_crate() {
  local edition=$1
  shift
  local output status=0
  output=$(timeout "$time_limit" "$tool" --check-items --edition "$edition" "$@" 2>&1) || status=$?
  summary=$(tail -n 1 <<<"$output")
  head -n -1 <<<"$output"
  return "$status"
}

# After a crash or a hang of the tool run with the option $1: the files that
# cause it, one run each.
name_culprits() {
  local mode=$1 edition=$2
  shift 2
  local status
  for file in "$@"; do
    status=0
    timeout "$time_limit" "$tool" "$mode" --edition "$edition" "$file" >/dev/null 2>&1 || status=$?
    if ((status == 124)); then echo "corpus-test: $file: the tool hangs"; fi
    if ((status > 128)); then echo "corpus-test: $file: the tool dies of signal $((status - 128))"; fi
  done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files printed back by the expansion must lex and give the $2 items that
# they gave as written: the printer checked on code written elsewhere.
check_printed() {
  local edition=$1 expected=$2
  shift 2
  local status=0 again
  timeout "$time_limit" "$tool" --no-format --edition "$edition" "$@" >"$work/printed.rs" 2>&1 ||
    status=$?
  if ((status != 0)); then
    echo "corpus-test: $(basename "$dir"): printing the files back failed (status $status)"
    ((status <= 2)) || name_culprits --no-format "$edition" "$@"
    return 1
  fi
  again=$(timeout "$time_limit" "$tool" --check-items --edition "$edition" "$work/printed.rs" 2>&1 |
    tail -n 1)
  local items=items
  ((expected == 1)) && items=item
  if [[ $again != "checked 1 file: $expected $items parsed, 0 refused, 0 files not read or lexed" ]]; then
    echo "corpus-test: $(basename "$dir"): printed back, its files give: $again"
    return 1
  fi
}

files_total=0 parsed_total=0 refused_total=0 unlexed_total=0 failures=0
for crate in "${crates[@]}"; do
  # awk reads the whole list: a reader that stops early would make dpkg die of
  # SIGPIPE, which pipefail turns into a failure.
  manifest=$(dpkg -L "librust-$crate-dev" |
    awk -v top="$registry" 'index($0, top "/") == 1 && /\/Cargo\.toml$/ &&
      split(substr($0, length(top) + 2), parts, "/") == 2 && !found { print; found = 1 }')
  dir=$(dirname "$manifest")
  edition=$(crate_edition "$manifest")
  files=()
  while IFS= read -r -d '' file; do
    is_excluded "$file" || files+=("$file")
  done < <(find "$dir" -name '*.rs' -type f -print0 | sort -z)
  status=0
  summary=""
  check_crate "$edition" "${files[@]}" || status=$?
  # The tool exits with 0, 1 (refusals) or 2 (files not lexed) after its
  # summary; anything else is a crash (128 + signal), a hang (124) or a tool
  # that did not run.
  if ((status > 2)) || [[ $summary != checked* ]]; then
    echo "corpus-test: $(basename "$dir"): the tool crashed, hung or did not run (status $status)"
    name_culprits --check-items "$edition" "${files[@]}"
    failures=$((failures + 1))
    continue
  fi
  # "checked F files: P items parsed, R refused, L files not read or lexed"
  read -r files_n parsed_n refused_n unlexed_n <<<"$(tr -cs '0-9' ' ' <<<"$summary")"
  echo "$(basename "$dir") (edition $edition): $summary"
  check_printed "$edition" "$parsed_n" "${files[@]}" || failures=$((failures + 1))
  files_total=$((files_total + files_n))
  parsed_total=$((parsed_total + parsed_n))
  refused_total=$((refused_total + refused_n))
  unlexed_total=$((unlexed_total + unlexed_n))
done

echo "corpus: ${#crates[@]} crates, $files_total files, $parsed_total items parsed," \
  "$refused_total refused, $unlexed_total files not lexed, $failures failed runs (crashes, hangs, printing)"
((refused_total == 0 && unlexed_total == 0 && failures == 0))
