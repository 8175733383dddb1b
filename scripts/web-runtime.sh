#!/usr/bin/env bash
# Builds the C++ runtime of the browser build once and keeps it in a cache shared by every
# work tree and CI run on the machine:
#   ${SUSHI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sushi-web}
# It installs Debian's clang-19, lld-19, wasm32 compiler-rt, wasi-libc, binaryen and Node.js by
# name, fetches Debian's llvm-toolchain-19 source package through a private source list (deb-src
# entries mirroring the machine's Debian entries), and builds libc++, libc++abi and libunwind 19
# for wasm32-wasi with wasm exceptions, <filesystem> and the thread API, the last over the
# single-thread pthread stand-in in platform/wasi/runtime (headers the C library lacks in
# include/, their code beside it). The result is a sysroot:
#   CACHE/runtime/sysroot   wasi-libc, our pthread, libc++ (include/wasm32-wasi, lib/wasm32-wasi)
# A later run with the same inputs does nothing. Prints the sysroot's path as its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${SUSHI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sushi-web}
llvm_version=19
mkdir -p "$cache"

# One builder at a time: a second work tree waits for the first and then finds the runtime made.
exec 9>"$cache/lock"
flock 9

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(clang-$llvm_version lld-$llvm_version llvm-$llvm_version libclang-rt-$llvm_version-dev-wasm32
          wasi-libc binaryen nodejs cmake ninja-build xz-utils dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >&2
fi

clang=/usr/lib/llvm-$llvm_version/bin/clang
src_version=$(dpkg-query -W -f='${Version}' clang-$llvm_version)
wasi_dir=$root/platform/wasi
# The runtime is rebuilt when the compiler, its source, the stand-in or this script change.
key=$( { echo "$src_version"; dpkg-query -W -f='${Version}' wasi-libc; cat "$0"; find "$wasi_dir/runtime" -type f | sort | xargs cat; } \
       | sha256sum | cut -c1-16)
out=$cache/runtime
sysroot=$out/sysroot
if [ -f "$out/ready" ] && [ "$(cat "$out/ready")" = "$key" ]; then
  echo "$sysroot"
  exit 0
fi

# --- Debian's source package, through a private source list --------------------------------
# deb-src twins of the machine's Debian entries (deb822 .sources files and one-line lists), kept
# in the cache so the machine's own apt configuration is left as it is.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
: > "$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  grep -qi 'debian' "$f" || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -E '^deb [^#]*debian' "$f" | sed -E 's/^deb /deb-src /' >> "$apt_dir/sources.list" || true
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
          -o "APT::Sandbox::User=root" -o Debug::NoLocking=1)
src_dir=$cache/src
mkdir -p "$src_dir"
upstream=${src_version#*:}
upstream=${upstream%%-*}
upstream=${upstream%%~*}
tarball=$src_dir/llvm-toolchain-${llvm_version}_${upstream}.orig.tar.xz
if [ ! -f "$tarball" ]; then
  echo "Fetching Debian's llvm-toolchain-$llvm_version source ($src_version)" >&2
  apt-get "${apt_opts[@]}" update -qq >&2
  (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only -qq \
     "llvm-toolchain-$llvm_version=$src_version" >&2)
fi

# Only the runtime's folders of the source tree, with Debian's patches that touch them.
tree=$src_dir/llvm-$upstream
parts=(libcxx libcxxabi libunwind runtimes cmake llvm/cmake llvm/utils/llvm-lit third-party/benchmark/cmake)
if [ ! -f "$tree/.unpacked" ]; then
  echo "Unpacking the runtime's part of the source" >&2
  rm -rf "$tree" "$tree.tmp"
  mkdir -p "$tree.tmp"
  top=llvm-toolchain-${llvm_version}_$upstream
  tar -xJf "$tarball" -C "$tree.tmp" --strip-components=1 "${parts[@]/#/$top/}" 2>/dev/null \
    || tar -xJf "$tarball" -C "$tree.tmp" --strip-components=1 \
         "$top/libcxx" "$top/libcxxabi" "$top/libunwind" "$top/runtimes" "$top/cmake" "$top/llvm/cmake"
  mkdir -p "$tree.tmp/debian"
  tar -xJf "$src_dir/llvm-toolchain-${llvm_version}_${src_version#*:}.debian.tar.xz" -C "$tree.tmp"
  while read -r patch; do
    case "$patch" in ''|'#'*) continue ;; esac
    file=$tree.tmp/debian/patches/$patch
    touched=$(grep -E '^\+\+\+ ' "$file" | awk '{print $2}' | sed -E 's#^[ab]/##' | cut -d/ -f1 | sort -u)
    inside=1
    for t in $touched; do
      case " libcxx libcxxabi libunwind runtimes " in *" $t "*) ;; *) inside=0 ;; esac
    done
    if [ "$inside" = 1 ] && [ -n "$touched" ]; then
      patch -s -d "$tree.tmp" -p1 < "$file"
    fi
  done < "$tree.tmp/debian/patches/series"
  touch "$tree.tmp/.unpacked"
  mv "$tree.tmp" "$tree"
fi

# --- The sysroot -----------------------------------------------------------------------------
echo "Building the wasm32-wasi C++ runtime into $out" >&2
work=$cache/runtime.tmp
rm -rf "$work"
mkdir -p "$work/sysroot/include" "$work/sysroot/lib"
tmp_sysroot=$work/sysroot
cp -r /usr/include/wasm32-wasi "$tmp_sysroot/include/"
cp -r /usr/lib/wasm32-wasi "$tmp_sysroot/lib/"
triple_inc=$tmp_sysroot/include/wasm32-wasi
triple_lib=$tmp_sysroot/lib/wasm32-wasi
cp -r "$wasi_dir/runtime/include/." "$triple_inc/"
cflags=(--target=wasm32-wasi "--sysroot=$tmp_sysroot" -O2 -fwasm-exceptions)
# libpthread: the single-thread pthread and the registration of thread_local destructors.
rm -f "$triple_lib/libpthread.a"
for c in "$wasi_dir"/runtime/*.c; do
  "$clang" "${cflags[@]}" -Wall -Wextra -Werror -c "$c" -o "$work/$(basename "$c" .c).o"
  /usr/lib/llvm-$llvm_version/bin/llvm-ar rcs "$triple_lib/libpthread.a" "$work/$(basename "$c" .c).o"
done

# libunwind's wasm part: the rest of libunwind walks native stacks and has no use here.
"$clang" "${cflags[@]}" -std=c99 -DNDEBUG -D_LIBUNWIND_HIDE_SYMBOLS -I"$tree/libunwind/include" -c "$tree/libunwind/src/Unwind-wasm.c" \
  -o "$work/Unwind-wasm.o"
/usr/lib/llvm-$llvm_version/bin/llvm-ar rcs "$triple_lib/libunwind.a" "$work/Unwind-wasm.o"

cmake -S "$tree/runtimes" -B "$work/build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_SYSTEM_NAME=Generic -DCMAKE_SYSTEM_PROCESSOR=wasm32 \
  -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clang++" \
  -DCMAKE_AR=/usr/lib/llvm-$llvm_version/bin/llvm-ar -DCMAKE_RANLIB=/usr/lib/llvm-$llvm_version/bin/llvm-ranlib \
  -DCMAKE_C_COMPILER_TARGET=wasm32-wasi -DCMAKE_CXX_COMPILER_TARGET=wasm32-wasi \
  -DCMAKE_SYSROOT="$tmp_sysroot" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
  -DCMAKE_C_FLAGS="-fwasm-exceptions -include wasi_posix.h" -DCMAKE_CXX_FLAGS="-fwasm-exceptions -include wasi_posix.h" \
  -DCMAKE_INSTALL_PREFIX="$tmp_sysroot" \
  -DLLVM_ENABLE_RUNTIMES="libcxx;libcxxabi" -DLLVM_INCLUDE_TESTS=OFF -DLLVM_INCLUDE_DOCS=OFF \
  -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXXABI_ENABLE_SHARED=OFF \
  -DLIBCXX_ENABLE_EXCEPTIONS=ON -DLIBCXXABI_ENABLE_EXCEPTIONS=ON \
  -DLIBCXX_ENABLE_FILESYSTEM=ON -DLIBCXX_ENABLE_THREADS=ON -DLIBCXX_HAS_PTHREAD_API=ON \
  -DLIBCXXABI_ENABLE_THREADS=ON -DLIBCXXABI_HAS_PTHREAD_API=ON -DLIBCXX_ENABLE_MONOTONIC_CLOCK=ON \
  -DLIBCXX_ENABLE_TIME_ZONE_DATABASE=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF -DLIBCXX_INCLUDE_TESTS=OFF \
  -DLIBCXXABI_INCLUDE_TESTS=OFF -DLIBCXX_USE_COMPILER_RT=ON -DLIBCXXABI_USE_COMPILER_RT=ON \
  -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON \
  -DLIBCXXABI_USE_LLVM_UNWINDER=OFF -DLIBCXXABI_LIBUNWIND_INCLUDES="$tree/libunwind/include" \
  -DLIBCXX_INSTALL_INCLUDE_DIR=include/wasm32-wasi/c++/v1 \
  -DLIBCXX_INSTALL_INCLUDE_TARGET_DIR=include/wasm32-wasi/c++/v1 \
  -DLIBCXX_INSTALL_LIBRARY_DIR=lib/wasm32-wasi -DLIBCXXABI_INSTALL_LIBRARY_DIR=lib/wasm32-wasi \
  > "$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "$(nproc)" >&2
cmake --install "$work/build" > /dev/null

rm -rf "$out"
mkdir -p "$out"
mv "$tmp_sysroot" "$sysroot"
rm -rf "$work"
echo "$key" > "$out/ready"
echo "$sysroot"
