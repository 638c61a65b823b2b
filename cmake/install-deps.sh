#!/usr/bin/env bash
# Installs every toolchain and test tool that the targets need, from Debian's
# packages. Run as root.
set -eu
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build make python3 \
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev \
  binutils strace valgrind >/dev/null
echo "dependencies installed"
