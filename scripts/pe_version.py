#!/usr/bin/env python3
"""Reads the version resource and the manifest out of a Windows program (a 64- or 32-bit PE file), as
Explorer's Properties > Details would show them, without Windows.

Usage:  scripts/pe_version.py QJX.exe                      prints what it found as JSON
        scripts/pe_version.py --product-version QJX.exe    prints the version ("1.1.0") once the numbers,
                                                           both string tables and the manifest agree on it
"""

import json
import struct
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

RT_VERSION = 16
RT_MANIFEST = 24
FIXED_SIGNATURE = 0xFEEF04BD


class NotAProgram(ValueError):
    pass


def resources(data):
    """Every resource of the PE image `data`: {(type, name, language): bytes}; string names as str."""
    if data[:2] != b"MZ":
        raise NotAProgram("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotAProgram("no PE signature")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise NotAProgram(f"unknown optional header {magic:#x}")
    count = struct.unpack_from("<I", data, directories - 4)[0]
    if count <= 2:
        return {}
    root_rva, root_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if not root_rva:
        return {}
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, vaddr, raw_size, raw_at = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, raw_size), raw_at))

    def at(rva):
        for vaddr, size, raw_at in spans:
            if vaddr <= rva < vaddr + size:
                return raw_at + rva - vaddr
        raise NotAProgram(f"address {rva:#x} lies in no section")

    root = at(root_rva)

    def name(value):
        if value & 0x80000000:
            offset = root + (value & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, offset)[0]
            return data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")
        return value

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, offset + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", data, offset + 16 + 8 * i)
            yield name(key), target

    found = {}
    for kind, types in entries(root):
        for item, names in entries(root + (types & 0x7FFFFFFF)):
            for language, leaf in entries(root + (names & 0x7FFFFFFF)):
                rva, size = struct.unpack_from("<II", data, root + leaf)
                start = at(rva)
                found[(kind, item, language)] = data[start:start + size]
    return found


def _node(blob, offset):
    """One node of a version resource: (key, value bytes, children, the offset after it)."""
    length, value_length, kind = struct.unpack_from("<HHH", blob, offset)
    end = offset + length
    key_end = offset + 6
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[offset + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    # A text value is counted in characters (some compilers count its bytes: it never runs past the node).
    value_end = min(end, value_at + value_length * (2 if kind == 1 else 1))
    value = blob[value_at:value_end]
    children = []
    child = (value_end + 3) & ~3
    while child < end:
        node = _node(blob, child)
        children.append(node[:3])
        child = (node[3] + 3) & ~3
    return key, value, children, end


def version_info(blob):
    """The version resource's fixed numbers, its string tables and its translations."""
    key, value, children, _ = _node(blob, 0)
    if key != "VS_VERSION_INFO":
        raise NotAProgram(f"version resource named {key!r}")
    fixed = struct.unpack_from("<13I", value)
    if fixed[0] != FIXED_SIGNATURE:
        raise NotAProgram("no fixed file information")

    def four(ms, ls):
        return [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]

    info = {"file_version": four(fixed[2], fixed[3]), "product_version": four(fixed[4], fixed[5]),
            "strings": {}, "translations": []}
    for block, _, tables in children:
        if block == "StringFileInfo":
            for table, _, strings in tables:
                info["strings"][table.lower()] = {
                    name: text.decode("utf-16-le").split("\0", 1)[0] for name, text, _ in strings}
        elif block == "VarFileInfo":
            for var, words, _ in tables:
                if var == "Translation":
                    info["translations"] += [list(struct.unpack_from("<HH", words, i))
                                             for i in range(0, len(words) - 3, 4)]
    return info


def manifest_version(text):
    """The version of the program's own assembly identity in its manifest."""
    root = ET.fromstring(text)
    identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    return None if identity is None else identity.get("version")


def read(path):
    """What the program at `path` says of its version: the version resource and the manifest's."""
    found = resources(Path(path).read_bytes())
    versions = [blob for (kind, _, _), blob in found.items() if kind == RT_VERSION]
    manifests = [blob for (kind, _, _), blob in found.items() if kind == RT_MANIFEST]
    info = version_info(versions[0]) if len(versions) == 1 else None
    return {"version": info, "version_resources": len(versions),
            "manifest_version": manifest_version(manifests[0]) if len(manifests) == 1 else None}


def product_version(path):
    """The one version the program carries, or NotAProgram when its parts disagree."""
    found = read(path)
    info = found["version"]
    if not info or not info["strings"]:
        raise NotAProgram("no version resource")
    texts = {table.get("ProductVersion") for table in info["strings"].values()}
    if len(texts) != 1:
        raise NotAProgram(f"the string tables name several versions: {sorted(map(str, texts))}")
    version = texts.pop()
    numbers = [int(part) for part in (version or "").split(".") if part.isdigit()]
    four = (numbers + [0, 0, 0, 0])[:4]
    if len(numbers) != len((version or "").split(".")) or info["product_version"] != four \
            or info["file_version"] != four or found["manifest_version"] != ".".join(map(str, four)):
        raise NotAProgram(f"the version {version!r} disagrees with the numbers or the manifest")
    return version


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--product-version":
        try:
            print(product_version(sys.argv[2]))
        except (OSError, NotAProgram) as e:
            sys.exit(f"pe_version: {e}")
    elif len(sys.argv) == 2:
        print(json.dumps(read(sys.argv[1]), ensure_ascii=False, indent=2))
    else:
        sys.exit(__doc__)
