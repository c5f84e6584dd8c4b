# shellcheck shell=bash
# Stage timing for the build and CI scripts; source it from bash.
#
#   stage NAME    ends the stage before (printing its time) and starts NAME
#   stage_end     ends the current stage, if any (call it from an EXIT trap
#                 to see the time of a stage that failed)

stage_name=""
stage_start=0

stage_end() {
  if [ -n "$stage_name" ]; then
    printf '== %s: %d s\n' "$stage_name" $((SECONDS - stage_start))
  fi
  stage_name=""
}

stage() {
  stage_end
  stage_name=$1
  stage_start=$SECONDS
  printf '== %s\n' "$stage_name"
}
