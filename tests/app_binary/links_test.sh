#!/bin/bash
# FFmpeg is opened at the first movie, never linked into the engine: ldd of
# the engine program names none of its libraries.
#   links_test.sh ZUKENGINE
set -u
engine="$1"
libraries=$(ldd "$engine") || { echo "ldd failed on $engine"; exit 1; }
if grep -E 'lib(avformat|avcodec|avutil|swscale|swresample)' <<<"$libraries"; then
  echo "the engine links FFmpeg"
  exit 1
fi
exit 0
