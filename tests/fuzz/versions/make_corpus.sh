#!/bin/sh
# SPDX-License-Identifier: MIT
# Regenerates the seed corpus with the version generator of a build:
#   tests/fuzz/versions/make_corpus.sh BUILD_DIR
set -eu
build=${1:?usage: make_corpus.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
tool=$build/tools/mkversioninfo/mkversioninfo
input=$build/version/data/versioninfo.txt
for format in bin elf64le elf32be pe32 pe32plus; do
    "$tool" --format "$format" "$input" "$here/corpus/$format"
done
# pe32-many-sections (300 sections, 600 resource types with the version type
# last, so both are read in more than one block) is made by the reader's
# benchmark program (bench/pe-versions):
#   pe_versions_bench --sections 300 --types 600 --runs 1 --keep corpus/pe32-many-sections
