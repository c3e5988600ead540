#!/bin/bash
# Runs every fuzz target for a number of minutes, a few at a time, each from a
# scratch copy of its seed corpus, and prints per target the runs, the inputs
# a second and any crash, leak, timeout or out-of-memory file it left.
#
#   fuzz/run_all.sh TARGET_DIR MINUTES JOBS [TARGET...]
#
# TARGET_DIR is the fuzz build's fuzz folder (build/fuzz/fuzz). Name targets to
# run only those. RESULTS (default a new folder under /tmp) keeps each target's
# log and findings; SKIP holds target names not to run.
set -u

if [ $# -lt 3 ]; then
  echo "usage: $0 TARGET_DIR MINUTES JOBS [TARGET...]" >&2
  exit 2
fi
target_dir=$(cd "$1" && pwd) || exit 2
minutes=$2
jobs=$3
shift 3
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); if (s > 0) print s }')
if [ -z "$seconds" ]; then
  echo "$0: MINUTES must be above 0 (a fraction will do)" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")" && pwd)
results=${RESULTS:-$(mktemp -d /tmp/pl3-fuzz-XXXXXX)}
mkdir -p "$results"
# The targets' scratch files go to memory where it can: the program flushes
# every file it saves to disk, which would cost more than the input's work.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm

# folder target corpus: the seeds are fuzz/<folder>/corpus/<corpus>; a target
# whose build writes more seeds finds them in <folder>/generated_corpus.
targets() {
  cat <<'EOF'
app app_accelerators_fuzz accelerators
app app_configuration_fuzz configuration
app app_console_pane_fuzz console_pane
app app_crash_reply_fuzz crash_reply
app app_grid_set_fuzz grid_set
app app_object_info_fuzz object_info
app app_xml_document_fuzz xml
dalvery dalvery_statement_fuzz dalvery_statement_fuzz
draw draw_grid_file_fuzz draw_grid_file_fuzz
draw draw_text_fuzz draw_text_fuzz
drc drc_item_check_fuzz item_checks
drc drc_net_connectivity_fuzz net_connectivity
drc drc_netlist_copper_fuzz netlist_copper
drc drc_rule_editor_fuzz rule_editor
drc drc_rules_fuzz rules
drc drc_run_fuzz drc_run
edit edit_saved_state_fuzz edit_saved_state_fuzz
geometry geometry_native_outline_fuzz geometry_native_outline_fuzz
geometry geometry_polygon_clip_fuzz geometry_polygon_clip_fuzz
legacy legacy_import_settings_fuzz import_settings_fuzz
legacy legacy_layout_upgrade_fuzz legacy_layout_upgrade_fuzz
legacy legacy_pl2_import_fuzz pl2_import_fuzz
legacy legacy_pl2_reader_fuzz pl2_reader_fuzz
library library_item_open_fuzz library_item_open_fuzz
library library_workspace_fuzz library_workspace_fuzz
library package_item_fuzz package_item_fuzz
objects objects_size_text_fuzz objects_size_text_fuzz
output output_ac3d_fuzz output_ac3d_fuzz
output output_drill_order_fuzz output_drill_order_fuzz
output output_dxf_fuzz dxf
output output_sgi_fuzz output_sgi_fuzz
pcb macro_block_fuzz macro_block_fuzz
pcb netlist_fuzz netlist_fuzz
pcb netlist_import_fuzz netlist_import_fuzz
pcb pcb_item_fuzz pcb_item_fuzz
pcb trace_segments_fuzz trace_segments_fuzz
platform platform_handover_reader_fuzz platform_handover_reader_fuzz
platform platform_registry_fuzz platform_registry_fuzz
platform platform_image_fuzz platform_image_fuzz
plugins netlist_plugin_fuzz netlist_plugin_fuzz
schematic net_build_fuzz net_build_fuzz
schematic package_attributes_fuzz package_attributes_fuzz
schematic schematic_open_fuzz schematic_open_fuzz
schematic spice_binding_fuzz spice_binding_fuzz
schematic spice_attributes_fuzz spice_attributes_fuzz
scripting script_fuzz script_fuzz
scripting scripting_pattern_fuzz pattern
store store_item_stream_fuzz store_item_stream_fuzz
store store_netfs_reader_fuzz store_netfs_reader_fuzz
store store_tower_file_disk_fuzz store_tower_file_disk_fuzz
store store_tower_file_memory_fuzz store_tower_file_memory_fuzz
ui ui_docking_layout_fuzz docking_layout
ui ui_layer_stackup_fuzz layer_stackup
ui ui_toolbar_layout_fuzz toolbar_layout
EOF
}

wanted() {
  for s in ${SKIP:-}; do [ "$s" = "$1" ] && return 1; done
  return 0
}

# One target: its corpus copied to a scratch folder, run there (some targets
# write files beside them), the stats read from libFuzzer's final lines.
run_one() {
  folder=$1 target=$2 corpus=$3
  binary=$target_dir/$folder/$target
  out=$results/$target
  mkdir -p "$out"
  if [ ! -x "$binary" ]; then
    echo "$target not-built - -" >"$out/line"
    return
  fi
  scratch=$(mktemp -d "$scratch_base/pl3-fuzz-run-XXXXXX")
  mkdir -p "$scratch/corpus"
  for seeds in "$source_dir/$folder/corpus/$corpus" "$target_dir/$folder/generated_corpus"; do
    [ -d "$seeds" ] && cp -R "$seeds/." "$scratch/corpus/"
  done
  # The corpus by its whole path: a target may change its working folder
  # (the simulator's works in a folder of its own).
  (cd "$scratch" && TMPDIR=$scratch SDL_VIDEODRIVER=dummy "$binary" "$scratch/corpus" -max_total_time=$seconds -timeout=30 \
    -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$out/" >"$out/log" 2>&1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/log" | tail -1)
  found=$(cd "$out" && ls crash-* leak-* timeout-* oom-* slow-unit-* 2>/dev/null | tr '\n' ' ')
  # A run cut short by a finding has no final stats: its last status line serves.
  last=$(grep '^#[0-9]' "$out/log" | tail -1)
  [ -z "$runs" ] && runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')
  [ -z "$rate" ] && rate=$(echo "$last" | sed -n 's/.*exec\/s: *\([0-9]*\).*/\1/p')
  echo "$target ${runs:--} ${rate:--} ${found:-none}" >"$out/line"
  rm -rf "$scratch"
}

# The named targets in the order named, else every target.
names="$*"
if [ -n "$names" ]; then
  list=$(for n in $names; do targets | awk -v n="$n" '$2 == n'; done)
else
  list=$(targets)
fi
list=$(echo "$list" | while read -r folder target corpus; do
  if [ -n "$target" ] && wanted "$target"; then echo "$folder $target $corpus"; fi
done)
if [ -z "$list" ]; then
  echo "no target to run" >&2
  exit 2
fi

# At most JOBS targets at once.
running=0
echo "$list" | {
  while read -r folder target corpus; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n 2>/dev/null || wait
      running=$((running - 1))
    fi
    run_one "$folder" "$target" "$corpus" &
    running=$((running + 1))
  done
  wait
}

printf '%-32s %10s %8s  %s\n' target runs execs/s findings
echo "$list" | while read -r folder target corpus; do
  read -r name runs rate found <"$results/$target/line"
  printf '%-32s %10s %8s  %s\n' "$name" "$runs" "$rate" "$found"
done
echo "logs and findings: $results"
