"""Checks the built player executable that recordings carry: it holds the separator
"@#$@#$" exactly once (its reader looks for those bytes to find where the recording starts)
and it is stripped (no symbol table, no debug sections)."""
import struct
import sys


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
    if problems:
        raise SystemExit(f"{path}: " + "; ".join(problems))
    print(f"{path}: {len(elf)} bytes, separator once, stripped")


if __name__ == "__main__":
    main(sys.argv[1])
