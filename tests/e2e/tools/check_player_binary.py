"""Checks the built player executable that recordings carry, so that a recording plays where
only glibc and the X11 client libraries are installed:
- it holds the separator "@#$@#$" exactly once (its reader looks for those bytes to find where
  the recording starts) and it is stripped (no symbol table, no debug sections);
- it needs only the allowed shared libraries, directly and through them (ldd), and has no
  RPATH or RUNPATH that could pull libraries from beside a recording;
- no symbol it needs has a glibc version newer than GLIBC_2.35;
- it stays small (every recording carries it): at most 1 MB."""
import re
import struct
import subprocess
import sys

# What the player may name in its dynamic section.
DIRECT = {
    "libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
    "ld-linux-x86-64.so.2", "libX11.so.6", "libXext.so.6", "libXrender.so.1", "libXft.so.2",
    "libXfixes.so.3", "libXcursor.so.1", "libXinerama.so.1", "libfontconfig.so.1",
}
# What those may pull in.
PULLED_IN = {
    "libxcb.so.1", "libXau.so.6", "libXdmcp.so.6", "libbsd.so.0", "libmd.so.0",
    "libfreetype.so.6", "libexpat.so.1", "libpng16.so.16", "libz.so.1", "libbrotlidec.so.1",
    "libbrotlicommon.so.1", "linux-vdso.so.1",
}
NEWEST_GLIBC = (2, 35)
MAX_BYTES = 1_000_000


def section_names(elf):
    if elf[:4] != b"\x7fELF" or elf[4] != 2:
        raise SystemExit("not a 64-bit ELF file")
    e_shoff, = struct.unpack_from("<Q", elf, 0x28)
    e_shentsize, e_shnum, e_shstrndx = struct.unpack_from("<HHH", elf, 0x3A)
    headers = [elf[e_shoff + i * e_shentsize:e_shoff + (i + 1) * e_shentsize] for i in range(e_shnum)]
    strtab_offset, = struct.unpack_from("<Q", headers[e_shstrndx], 0x18)
    names = []
    for header in headers:
        name_offset, = struct.unpack_from("<I", header, 0)
        start = strtab_offset + name_offset
        names.append(elf[start:elf.index(b"\0", start)].decode())
    return names


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True,
                          text=True).stdout


def dynamic_problems(path):
    problems = []
    dynamic = readelf("-d", path)
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic))
    if needed - DIRECT:
        problems.append("needs libraries beyond the allowed: " + ", ".join(sorted(needed - DIRECT)))
    if re.search(r"\((RPATH|RUNPATH)\)", dynamic):
        problems.append("has an RPATH or RUNPATH")
    versions = set(re.findall(r"Name: GLIBC_([0-9.]+)", readelf("-V", path)))
    too_new = sorted(v for v in versions if tuple(int(p) for p in v.split(".")[:2]) > NEWEST_GLIBC)
    if too_new:
        problems.append("needs glibc versions newer than 2.35: " + ", ".join(too_new))
    closure = subprocess.run(["ldd", path], check=True, capture_output=True, text=True).stdout
    loaded = {line.split()[0].split("/")[-1] for line in closure.splitlines() if line.strip()}
    extra = loaded - DIRECT - PULLED_IN
    if extra:
        problems.append("pulls in libraries beyond the allowed: " + ", ".join(sorted(extra)))
    return problems, needed


def main(path):
    with open(path, "rb") as f:
        elf = f.read()
    count = elf.count(b"@#$@#$")
    names = section_names(elf)
    problems = []
    if count != 1:
        problems.append(f'the separator "@#$@#$" occurs {count} times, not once')
    unstripped = [n for n in names if n == ".symtab" or n.startswith(".debug")]
    if unstripped:
        problems.append("not stripped: " + ", ".join(unstripped))
    if len(elf) > MAX_BYTES:
        problems.append(f"{len(elf)} bytes, more than {MAX_BYTES}")
    dynamic, needed = dynamic_problems(path)
    problems += dynamic
    if problems:
        raise SystemExit(f"{path}: " + "; ".join(problems))
    print(f"{path}: {len(elf)} bytes, separator once, stripped, needs {', '.join(sorted(needed))}")


if __name__ == "__main__":
    main(sys.argv[1])
