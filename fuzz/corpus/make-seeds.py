#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target, fuzz/corpus/<target>/, from
the shipped data and the test fixtures.  Run from anywhere; the seeds are
committed, so this is only needed when a fixture changes."""
import io
import os
import shutil
import struct
import zipfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
corpus = os.path.join(root, "fuzz", "corpus")


def folder(target):
    path = os.path.join(corpus, target)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write(target, name, data):
    with open(os.path.join(corpus, target, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def copy(target, *sources):
    for source in sources:
        shutil.copy(os.path.join(root, source), os.path.join(corpus, target, os.path.basename(source)))


folder("device_description")
copy("device_description", "data/layouts/K87.xml", "tests/model/fixtures/layouts/F201.xml",
     "tests/model/fixtures/layouts/S301.xml")

folder("xml_document")
copy("xml_document", "data/config.xml", "tests/store/golden/profile_export.xml")
write("xml_document", "latin1-declared.xml",
      b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<a b="\xe9">&amp;&#65;<c/><![CDATA[x]]></a>\n')
write("xml_document", "utf16le.xml", b"\xff\xfe" + '<a b="1"><c/></a>'.encode("utf-16-le"))

folder("import_profile")
copy("import_profile", "tests/store/golden/profile_export.xml")
write("import_profile", "macro.xml",
      '<?xml version="1.0" encoding="UTF-8"?>\r\n<macro>\r\n'
      '<macroinfo name="M" times="1" type="2" delaytime="0"/>\r\n'
      '<macroitems><item desc="A" type="2" value="65" delay_time="5"/>'
      '<item desc="A" type="3" value="65" delay_time="6"/></macroitems>\r\n</macro>\r\n')
# Profile files that break one rule each (the Fn key assigned, a key that
# plays a macro the file lacks, a play count out of range, a name with an
# escape and a direction override), so that every refusal is reached.
_strokes = ('<item desc="A" type="2" value="65" delay_time="5"/>'
            '<item desc="A" type="3" value="65" delay_time="6"/>')
for _name, _keys, _info in [
        ("rule_fn.xml", '<item fn_layer="0" key_code="175" macro_type="2" macro_value="4"/>', 'times="1"'),
        ("rule_missing_macro.xml", '<item fn_layer="0" key_code="58" macro_type="3" macro_value="9"/>', 'times="1"'),
        ("rule_play_times.xml", '<item fn_layer="0" key_code="58" macro_type="3" macro_value="7"/>', 'times="1000"'),
        ("rule_name.xml", '<item fn_layer="0" key_code="58" macro_type="3" macro_value="7"/>', 'times="1"'),
]:
    _macro_name = "Ev\x1b[2J\u202eil" if _name == "rule_name.xml" else "M"
    write("import_profile", _name,
          '<?xml version="1.0" encoding="UTF-8"?>\r\n<profile>\r\n<profileinfo name="p"/>\r\n'
          '<keyitems>' + _keys + '</keyitems>\r\n'
          '<macroinfo name="' + _macro_name + '" macro_id="7" ' + _info + ' type="1" delaytime="0">'
          '<macroitems>' + _strokes + '</macroitems></macroinfo>\r\n</profile>\r\n')

folder("language_file")
copy("language_file", "data/language/1033.lan", "data/language/1055.lan")

folder("po_catalogue")
po_header = ('# Kestrel: Türkçe metinler.\nmsgid ""\nmsgstr ""\n"Project-Id-Version: Kestrel\\n"\n'
             '"Language: tr\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
             '"X-Kestrel-Language-Id: 1055\\n"\n"X-Kestrel-Section: KB.DIALOG\\n"\n\n')
write("po_catalogue", "texts.po", po_header +
      '#. Where: the tabs of the main window; about 11 characters.\nmsgctxt "50"\nmsgid "Home"\n'
      'msgstr "Ana sayfa"\n\n#, c-format\nmsgctxt "1208"\nmsgid "Key %s"\nmsgstr "%s tuşu"\n\n'
      '# own comment\nmsgctxt "1209"\nmsgid "Macro \\"%s\\""\nmsgstr "\\"%s\\" makrosu"\n')
write("po_catalogue", "plural-fuzzy-obsolete.po", po_header +
      '#, fuzzy\nmsgctxt "1"\nmsgid "Close"\nmsgstr "Kapat"\n\n'
      'msgctxt "2"\nmsgid "%d macro"\nmsgid_plural "%d macros"\nmsgstr[0] "%d makro"\nmsgstr[1] "%d makro"\n\n'
      '#~ msgctxt "3"\n#~ msgid "Old"\n#~ msgstr "Eski"\n')
write("po_catalogue", "continued-and-escapes.po", po_header +
      'msgctxt "64"\nmsgid ""\n"Connect the keyboard "\n"with its cable.\\t\\\\"\nmsgstr ""\n"Klavyeyi "\n"bağlayın.\\n"\n')

folder("settings_file")
write("settings_file", "settings.conf", "LCID=1033\nexit_mode=1\n")

folder("instance_request")
write("instance_request", "show", "show")
write("instance_request", "software-action", "1092 3")
write("instance_request", "shutdown", "1691 0\r")

folder("hid_interface_id")
# Five bytes of vendor, product and interface, then a sysfs path.
write("hid_interface_id", "usb-interface",
      struct.pack("<HHB", 0x3151, 0x4015, 1) +
      b"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:3151:4015.0007/hidraw/hidraw3")

folder("toolkit_images")
copy("toolkit_images", "toolkit/resources/101.png", "tests/toolkit/data/anim.gif")

folder("extract_zip")
archive = io.BytesIO()
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in (("K87Updater/readme.txt", "firmware tool\n"),
                       ("K87Updater/config.xml", open(os.path.join(root, "data/config.xml")).read())):
        z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)
write("extract_zip", "tool.zip", archive.getvalue())

folder("virtual_keyboard_decoder")
# Family byte, then reports: an interface byte and 65 bytes each.
write("virtual_keyboard_decoder", "one-report", bytes([0]) + bytes([0]) + bytes([0x04] + [0] * 64))


folder("sdk_packets")


def sdk_packet(packet_id, data=b"", device=0):
    return b"ORGB" + struct.pack("<III", device, packet_id, len(data)) + data


def sdk_mode(name, version):
    text = name.encode() + b"\0"
    block = struct.pack("<H", len(text)) + text + struct.pack("<iIII", 3, 0x13, 0, 4)
    if version >= 3:
        block += struct.pack("<II", 0, 4)
    block += struct.pack("<III", 1, 1, 2)
    if version >= 3:
        block += struct.pack("<I", 3)
    block += struct.pack("<IIH", 1, 2, 1) + struct.pack("<I", 0x0000FF)
    return block


def sdk_sized(body):
    return struct.pack("<I", len(body) + 4) + body


write("sdk_packets", "handshake", sdk_packet(40, struct.pack("<I", 4)) + sdk_packet(50, b"seed\0") +
      sdk_packet(0) + sdk_packet(1, struct.pack("<I", 4)) + sdk_packet(150))
write("sdk_packets", "update-leds", sdk_packet(1050, sdk_sized(struct.pack("<H", 3) + struct.pack("<III", 0xFF, 0xFF00, 0xFF0000))))
write("sdk_packets", "update-zone", sdk_packet(1051, sdk_sized(struct.pack("<IH", 0, 2) + struct.pack("<II", 1, 2))))
write("sdk_packets", "single-led", sdk_packet(1052, struct.pack("<iI", 4, 0x123456)) + sdk_packet(1100))
write("sdk_packets", "update-mode-v0", sdk_packet(1101, sdk_sized(struct.pack("<i", 2) + sdk_mode("Breathing", 0))))
write("sdk_packets", "save-mode-v3", sdk_packet(1102, sdk_sized(struct.pack("<i", 3) + sdk_mode("Wave", 3))))
write("sdk_packets", "bad-magic", b"ORGX" + struct.pack("<III", 0, 0, 0))
write("sdk_packets", "oversize", b"ORGB" + struct.pack("<III", 0, 1050, (1 << 20) + 1))


# The portal's Response signals as they come over the bus: D-Bus messages
# in the little-endian wire format, marshalled here.
class DBusWriter:
    def __init__(self):
        self.data = bytearray()

    def align(self, n):
        while len(self.data) % n:
            self.data.append(0)

    def byte(self, value):
        self.data.append(value)

    def u32(self, value):
        self.align(4)
        self.data += struct.pack("<I", value)

    def i32(self, value):
        self.align(4)
        self.data += struct.pack("<i", value)

    def string(self, text):
        raw = text.encode("utf-8")
        self.u32(len(raw))
        self.data += raw + b"\0"

    def signature(self, text):
        self.data.append(len(text))
        self.data += text.encode("ascii") + b"\0"

    def variant(self, sig, write_value):
        self.signature(sig)
        write_value()

    def array(self, element_alignment, items, write_item):
        self.u32(0)
        at = len(self.data)
        self.align(element_alignment)
        start = len(self.data)
        for item in items:
            write_item(item)
        struct.pack_into("<I", self.data, at - 4, len(self.data) - start)


def vardict(w, entries):
    def entry(item):
        key, sig, write_value = item
        w.align(8)
        w.string(key)
        w.signature(sig)
        write_value(w)
    w.array(8, entries, entry)


def portal_response(path, response, entries):
    body = DBusWriter()
    body.u32(response)
    vardict(body, entries)
    fields = [(1, "o", path), (2, "s", "org.freedesktop.portal.Request"), (3, "s", "Response"),
              (8, "g", "ua{sv}"), (7, "s", ":1.7")]
    head = DBusWriter()
    head.data += b"l\x04\x00\x01"
    head.u32(len(body.data))
    head.u32(5)

    def field(item):
        code, sig, value = item
        head.align(8)
        head.byte(code)
        head.signature(sig)
        if sig == "g":
            head.signature(value)
        else:
            head.string(value)
    head.array(8, fields, field)
    head.align(8)
    return bytes(head.data + body.data)


def streams(w):
    def stream(item):
        node, width, height = item
        w.align(8)
        w.u32(node)
        vardict(w, [("size", "(ii)", lambda v: (v.align(8), v.i32(width), v.i32(height))),
                    ("source_type", "u", lambda v: v.u32(1)),
                    ("position", "(ii)", lambda v: (v.align(8), v.i32(0), v.i32(0)))])
    w.array(8, [(46, 640, 480), (47, 1920, 1080)], stream)


folder("portal_response")
request = "/org/freedesktop/portal/desktop/request/1_42/kestrel1_1"
write("portal_response", "create-session.bin", portal_response(request, 0, [
    ("session_handle", "s", lambda w: w.string("/org/freedesktop/portal/desktop/session/1_42/kestrel1_2"))]))
write("portal_response", "start.bin", portal_response(request, 0, [
    ("streams", "a(ua{sv})", streams), ("restore_token", "s", lambda w: w.string("3f1c9a2e-token"))]))
write("portal_response", "refused.bin", portal_response(request, 1, []))
write("portal_response", "file-chosen.bin", portal_response(request, 0, [
    ("uris", "as", lambda w: w.array(4, ["file:///home/user/My%20Profile.xml"], w.string)),
    ("choices", "a(ss)", lambda w: w.array(8, [], None))]))
write("portal_response", "wrong-types.bin", portal_response(request, 0, [
    ("session_handle", "u", lambda w: w.u32(7)), ("streams", "s", lambda w: w.string("none")),
    ("uris", "ai", lambda w: w.array(4, [1, 2], w.i32))]))
