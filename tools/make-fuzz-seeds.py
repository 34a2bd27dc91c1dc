#!/usr/bin/env python3
"""Writes the small seed files of the fuzz targets (fuzz/seeds/TARGET/).

Pictures are drawn here byte by byte, written by our own qvn (progressive and
restart-marker variants are jpegtran's lossless rewrites of qvn's JPEG), or
taken from our own test fixtures, so every seed is our own. Seeds stay small:
a target that decodes pictures runs a thousand times slower on a photograph.
Run from the repository root after building qvn (jpegtran: libjpeg-turbo-progs):
    python3 tools/make-fuzz-seeds.py build/native/src/qvn
"""
import os, struct, subprocess, sys, tempfile, zlib

def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

def png_rgba():
    raw = b'\x00' + bytes([255, 0, 0, 255, 255, 255, 255, 128])
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 1, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

GIF = bytes([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 2, 0, 2, 0, 0xF1, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
             255, 255, 255, 0x21, 0xF9, 4, 1, 0, 0, 3, 0, 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3, 0x44, 0x34,
             5, 0, 0x3B])

def bmp(width, height, bits, palette=b'', pixels=b'', compression=0):
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + header + palette + pixels

RLE_PALETTE = bytes([0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0])

def tga32(width, height, descriptor=8, image_type=2, id_field=b''):
    """An uncompressed 32-bit TGA with the TGA 2.0 footer, as a client's textures are."""
    header = struct.pack('<BBBHHBHHHHBB', len(id_field), 0, image_type, 0, 0, 0, 0, 0, width, height, 32, descriptor)
    pixels = bytes((i * 37) % 256 for i in range(width * height * 4))
    return header + id_field + pixels + bytes(8) + b'TRUEVISION-XFILE.\x00'

def headed(picture):
    """A texture container: a copy of the picture's first 4 bytes, then the picture."""
    return picture[:4] + picture

def bag(entries):
    out = b'QVPB' + struct.pack('<I', len(entries))
    for name, kind, value in entries:
        out += struct.pack('<H', len(name)) + name + bytes([kind]) + struct.pack('<I', len(value)) + value
    return out

def main():
    qvn = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        picture = os.path.join(work, 'p.bmp')
        pixels = b''.join(bytes([x * 30, y * 40, 100]) * 1 for y in range(4) for x in range(4))
        rows = b''.join(pixels[y * 12:(y + 1) * 12] for y in range(4))
        open(picture, 'wb').write(bmp(4, 4, 24, pixels=rows))
        out = os.path.join(work, 'out')
        subprocess.run([qvn, 'make', 'footer', picture, '-o', out], check=True, stdout=subprocess.DEVNULL)
        ozj = open(os.path.join(out, 'lo_back_s5_03.ozj'), 'rb').read()
    jpeg = ozj[24:-24]
    def jpegtran(*options):
        return subprocess.run(['jpegtran', *options], input=jpeg, stdout=subprocess.PIPE, check=True).stdout
    fixture = lambda name: open(os.path.join('tests', 'fixtures', name), 'rb').read()
    deluxe = open(os.path.join('assets', 'skins', 'Deluxe.tkw'), 'rb').read()  # the program's own skin
    # qvn's JPEG with an EXIF block whose orientation tag (0x0112) says 6: turned a quarter clockwise.
    tiff = b'MM\x00\x2a' + struct.pack('>IH', 8, 1) + struct.pack('>HHII', 0x0112, 3, 1, 6 << 16) + struct.pack('>I', 0)
    exif = jpeg[:2] + b'\xff\xe1' + struct.pack('>H', 2 + 6 + len(tiff)) + b'Exif\x00\x00' + tiff + jpeg[2:]
    seeds = {
        'fuzz_header_reader': {'tiny.jpg': jpeg, 'rgba.png': png_rgba(), 'two.gif': GIF,
                               'small.bmp': bmp(4, 4, 24, pixels=rows)},
        'fuzz_bmp_reader': {'rgb24.bmp': bmp(4, 4, 24, pixels=rows),
                            'pal8.bmp': bmp(2, -2, 8, bytes([0, 0, 255, 0, 255, 0, 0, 0]), bytes([0, 1, 0, 0, 1, 0, 0, 0])),
                            'mono.bmp': bmp(3, 1, 1, bytes([0, 0, 0, 0, 255, 255, 255, 0]), bytes([0xA0, 0, 0, 0])),
                            # Run-length encoded: a run, literal indices, an end of line, a skip, the end.
                            'rle8.bmp': bmp(4, 3, 8, RLE_PALETTE,
                                            bytes([4, 1, 0, 0, 0, 3, 0, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1]), 1),
                            'rle4.bmp': bmp(4, 3, 4, RLE_PALETTE,
                                            bytes([4, 0x11, 0, 0, 0, 3, 0x02, 0x30, 0, 0, 0, 2, 2, 0, 2, 0x33, 0, 1]), 2)},
        'fuzz_picture_loader': {'tiny.jpg': jpeg, 'rgba.png': png_rgba(), 'two.gif': GIF,
                                'small.bmp': bmp(4, 4, 24, pixels=rows),
                                'restarts.jpg': jpegtran('-restart', '1'),
                                'progressive.jpg': jpegtran('-progressive'),
                                'p3-profile.jpg': fixture('p3-patches.jpg'), 'p3-profile.png': fixture('p3-patches.png'),
                                'quadrants.tif': fixture('quadrants-big-endian.tif'),
                                'quadrants.webp': fixture('quadrants.webp')},
        'fuzz_jpeg_segments': {'tiny.jpg': jpeg, 'restarts.jpg': jpegtran('-restart', '1'),
                               'progressive.jpg': jpegtran('-progressive'), 'exif-orientation.jpg': exif,
                               'p3-profile.jpg': fixture('p3-patches.jpg')},
        'fuzz_ozj_unwrap': {'tile.ozj': ozj},
        'fuzz_texture_container': {'texture.ozt': headed(tga32(3, 2)), 'topdown.ozt': headed(tga32(2, 2, 0x28)),
                                   'id-field.tga': tga32(2, 1, id_field=b'abc'), 'texture.tga': tga32(2, 2),
                                   'rgb24.ozb': headed(bmp(4, 4, 24, pixels=rows)),
                                   'pal8.ozb': headed(bmp(2, 2, 8, bytes([0, 0, 255, 0, 255, 0, 0, 0]),
                                                          bytes([0, 1, 0, 0, 1, 0, 0, 0]))),
                                   'icon.ozp': headed(png_rgba()), 'icon.png': png_rgba()},
        'fuzz_skin_file': {'small.tkw': b'SKIN#' + bytes(6) + bytes(1523) +
                           bag([(b'SkinPicture', 6, bmp(8, 8, 24, pixels=bytes(24 * 8)))]),
                           'deluxe.tkw': deluxe},
        'fuzz_skin_frame': {'deluxe.tkw': deluxe},
        'fuzz_property_bag': {'settings.bin': bag([(b'ButtonStyle', 1, struct.pack('<i', 7)),
                                                   (b'BackColor', 2, struct.pack('<I', 0x8000000F)),
                                                   (b'FocusRect', 3, b'\x01'), (b'Caption', 4, b'Crear')]),
                              'deluxe-skin.bin': deluxe[deluxe.index(b'QVPB'):]},
    }
    for target, files in seeds.items():
        folder = os.path.join('fuzz', 'seeds', target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            open(os.path.join(folder, name), 'wb').write(data)

main()
