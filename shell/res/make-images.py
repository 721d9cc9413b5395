#!/usr/bin/env python3
"""Draws the program's tool bar, status and icon pictures as the BMP and ICO files the resource
script names, and the program's icon as the PNG its desktop entry names. Run it from this folder
after changing a picture; the files it writes are kept."""

import struct
import zlib

# Colours of the pictures' palette; 0xC0C0C0, 0x808080, white and black become the system's
# button colours when a tool bar loads its images.
PALETTE = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]
FACE, BLACK, WHITE, GREY = 0xC0C0C0, 0x000000, 0xFFFFFF, 0x808080

# A 3x5 font for the letters of the buttons that have no picture of their own.
FONT = {
    'A': ['010', '101', '111', '101', '101'], 'B': ['110', '101', '110', '101', '110'],
    'C': ['011', '100', '100', '100', '011'], 'D': ['110', '101', '101', '101', '110'],
    'E': ['111', '100', '110', '100', '111'], 'F': ['111', '100', '110', '100', '100'],
    'G': ['011', '100', '101', '101', '011'], 'H': ['101', '101', '111', '101', '101'],
    'I': ['111', '010', '010', '010', '111'], 'L': ['100', '100', '100', '100', '111'],
    'M': ['101', '111', '111', '101', '101'], 'N': ['110', '101', '101', '101', '101'],
    'O': ['010', '101', '101', '101', '010'], 'P': ['110', '101', '110', '100', '100'],
    'R': ['110', '101', '110', '101', '101'], 'S': ['011', '100', '010', '001', '110'],
    'T': ['111', '010', '010', '010', '010'], 'U': ['101', '101', '101', '101', '111'],
    'V': ['101', '101', '101', '101', '010'], 'W': ['101', '101', '111', '111', '101'],
    'X': ['101', '101', '010', '101', '101'], 'K': ['101', '110', '100', '110', '101'],
    '2': ['110', '001', '010', '100', '111'], '3': ['110', '001', '010', '001', '110'],
    '4': ['101', '101', '111', '001', '001'], '7': ['111', '001', '010', '010', '010'],
    'Y': ['101', '101', '010', '010', '010'], 'Q': ['010', '101', '101', '110', '011'],
    '?': ['110', '001', '010', '000', '010'], '!': ['010', '010', '010', '000', '010'],
}


class Picture:
    def __init__(self, width, height, background=FACE):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(x, y, colour)
                elif fill is not None:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def disc(self, cx, cy, radius, colour, rim=None):
        for y in range(self.height):
            for x in range(self.width):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= radius * radius:
                    self.put(x, y, rim if rim is not None and d > (radius - 1.2) ** 2 else colour)

    def text(self, x, y, letters, colour):
        for letter in letters:
            for row, bits in enumerate(FONT[letter]):
                for column, bit in enumerate(bits):
                    if bit == '1':
                        self.put(x + column, y + row, colour)
            x += 4


def window(p, x0, y0, x1, y1, title=0x000080):
    p.rect(x0, y0, x1, y1, BLACK, WHITE)
    for x in range(x0 + 1, x1):
        p.put(x, y0 + 1, title)


def badge(letters, colour):
    def draw(p):
        p.rect(1, 1, 14, 13, colour, WHITE)
        p.text(8 - 2 * len(letters), 5, letters, colour)
    return draw


def tree(p):
    for x, y in ((2, 2), (6, 6), (6, 10)):
        p.rect(x, y, x + 3, y + 2, BLACK, 0xFFFF00)
    p.line(3, 5, 3, 11, GREY)
    p.line(3, 7, 5, 7, GREY)
    p.line(3, 11, 5, 11, GREY)
    p.line(10, 7, 13, 7, BLACK)
    p.line(10, 11, 13, 11, BLACK)


def shortcuts(p):
    p.rect(1, 1, 5, 13, BLACK, 0x808080)
    for y in (3, 7, 11):
        p.rect(8, y - 1, 10, y + 1, BLACK, 0x0000FF)
        p.line(12, y, 14, y, BLACK)


def log(p):
    p.rect(2, 1, 13, 13, BLACK, WHITE)
    for y in (4, 7, 10):
        p.line(4, y, 11, y, 0x000080)


def printer(p):
    p.rect(4, 1, 11, 5, BLACK, WHITE)
    p.rect(1, 5, 14, 11, BLACK, FACE)
    p.rect(4, 9, 11, 13, BLACK, WHITE)
    p.put(12, 7, 0x00FF00)


def preview(p):
    p.rect(2, 1, 10, 13, BLACK, WHITE)
    p.disc(10, 9, 3, WHITE, BLACK)
    p.line(12, 11, 14, 13, BLACK)


def cascade(p):
    window(p, 1, 1, 9, 7)
    window(p, 4, 4, 12, 10)
    window(p, 7, 7, 14, 13)


def tile_horizontal(p):
    window(p, 1, 1, 14, 6)
    window(p, 1, 8, 14, 13)


def tile_vertical(p):
    window(p, 1, 1, 7, 13)
    window(p, 8, 1, 14, 13)


def arrange(p):
    for x in (1, 6, 11):
        p.rect(x, 10, x + 3, 12, BLACK, 0x000080)


def tabs(p):
    p.rect(1, 1, 14, 10, BLACK, WHITE)
    p.rect(1, 10, 6, 13, BLACK, WHITE)
    p.rect(6, 10, 11, 13, BLACK, FACE)


def toolbar(p):
    p.rect(1, 4, 14, 10, BLACK, FACE)
    for x in (3, 7, 11):
        p.rect(x, 6, x + 1, 8, 0x000080, 0x000080)


def lock(p):
    p.rect(4, 1, 10, 7, BLACK)
    p.rect(2, 6, 12, 13, BLACK, 0xFFFF00)
    p.put(7, 9, BLACK)
    p.put(7, 10, BLACK)


def network(p):
    p.rect(1, 2, 5, 6, BLACK, 0x00FFFF)
    p.rect(10, 2, 14, 6, BLACK, 0x00FFFF)
    p.line(3, 7, 3, 10, BLACK)
    p.line(12, 7, 12, 10, BLACK)
    p.line(1, 10, 14, 10, BLACK)
    p.rect(6, 11, 9, 13, BLACK, 0x00FFFF)


def device(p):
    p.rect(2, 1, 13, 9, BLACK, 0x008080)
    p.rect(4, 3, 11, 7, BLACK, 0x00FFFF)
    p.rect(5, 10, 10, 13, BLACK, GREY)


def reset(p):
    p.disc(7, 7, 6, 0x008000, BLACK)
    p.line(7, 3, 7, 8, WHITE)
    p.line(5, 6, 7, 8, WHITE)
    p.line(9, 6, 7, 8, WHITE)


def capture(p):
    p.disc(7, 7, 6, 0xFF0000, BLACK)
    p.disc(7, 7, 2, WHITE)


def discovery(p):
    p.disc(6, 6, 4, WHITE, BLACK)
    p.line(9, 9, 13, 13, BLACK)
    p.line(10, 9, 13, 12, BLACK)


def ping(p):
    p.rect(1, 5, 4, 9, BLACK, 0x00FFFF)
    p.rect(11, 5, 14, 9, BLACK, 0x00FFFF)
    p.line(5, 6, 10, 6, 0xFF0000)
    p.line(8, 4, 10, 6, 0xFF0000)
    p.line(5, 8, 10, 8, 0x0000FF)
    p.line(5, 8, 7, 10, 0x0000FF)


# Tool bar 132: the user interface, print, active views and summary views buttons.
BAR_132 = [
    (32771, tree), (32772, shortcuts), (59393, badge('ST', 0x000080)), (32858, toolbar), (32775, log),
    (32776, badge('OP', 0x800080)), (32941, tabs),
    (57607, printer), (57609, preview),
    (57649, arrange), (57652, tile_vertical), (57651, tile_horizontal), (57650, cascade),
    (32800, network), (32975, badge('CL', 0x008000)), (32838, device), (32801, badge('LG', 0x000080)),
    (32972, badge('LA', 0x800000)), (33068, capture), (33008, reset), (32965, badge('AT', 0x008080)),
]
# Tool bar 156: the configure and device functions buttons.
BAR_156 = [
    (32925, lock), (32950, badge('NI', 0x008000)), (32951, badge('CL', 0x808000)), (32952, badge('DV', 0x800000)),
    (32949, badge('LG', 0x800080)), (33051, badge('RP', 0x000080)), (32855, badge('SS', 0x008080)),
    (157, ping), (159, badge('TR', 0x800000)), (33015, badge('SU', 0x000080)), (33009, badge('TD', 0x008000)),
    (33010, badge('CV', 0x008080)), (33026, badge('PR', 0x800080)), (33011, badge('LY', 0x808000)),
    (33013, badge('HI', 0x000080)), (33066, discovery), (33061, badge('E2', 0x800000)),
    (33062, badge('E3', 0x800000)), (32970, badge('EV', 0x008000)), (33039, badge('??', 0x000080)),
]
# Tool bar 157: the protocol levels and the log buttons.
BAR_157 = [
    (33017, badge('L2', 0x000080)), (32999, badge('L3', 0x008000)), (32996, badge('L4', 0x800000)),
    (32998, badge('L7', 0x800080)), (33016, badge('IP', 0x008080)), (33031, badge('DL', 0x808000)),
    (174, badge('AK', 0x008000)), (179, badge('CL', 0x800000)), (180, badge('RS', 0x000080)),
    (181, badge('FL', 0x808000)), (182, badge('EX', 0x800080)), (183, badge('PR', 0x008080)),
    (184, badge('!!', 0xFF0000)),
]


def status_dot(colour):
    def draw(p):
        p.disc(7.5, 5.5, 5, colour, BLACK)
    return draw


# Each picture of a running part has a colour no other pane shows, so a screenshot tells them apart.
STATUS = {
    250: status_dot(0x00FF00),    # monitor running
    316: status_dot(0xFF0000),    # monitor stopped
    651: status_dot(0xFF00FF),    # capturing to a file
    652: status_dot(0x808080),    # not capturing
    317: status_dot(0x0000FF),    # event handler running
    320: status_dot(0x808080),    # event handler stopped
    344: status_dot(0x00FFFF),    # active tests running
    345: status_dot(0x808080),    # active tests stopped
}


def palette_index(colour):
    return PALETTE.index(colour)


def write_bmp(path, picture):
    row = (picture.width + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(picture.height)):
        line = bytes(palette_index(c) for c in picture.pixels[y])
        pixels += line + bytes(row - len(line))
    table = b''.join(struct.pack('<BBBB', c & 0xFF, c >> 8 & 0xFF, c >> 16, 0) for c in PALETTE)
    header = struct.pack('<IiiHHIIiiII', 40, picture.width, picture.height, 1, 8, 0, len(pixels), 2835, 2835,
                         len(PALETTE), 0)
    offset = 14 + len(header) + len(table)
    with open(path, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset))
        out.write(header + table + pixels)


def strip(buttons):
    p = Picture(16 * len(buttons), 15)
    for index, (_, draw) in enumerate(buttons):
        tile = Picture(16, 15)
        draw(tile)
        for y in range(15):
            for x in range(16):
                p.pixels[y][16 * index + x] = tile.pixels[y][x]
    return p


def icon_image(size):
    p = Picture(size, size, background=None)
    scale = size / 32
    p.disc(15.5 * scale, 15.5 * scale, 15 * scale, 0x000080, BLACK)
    for angle_y in (10, 16, 22):
        y = round(angle_y * scale)
        for x in range(size):
            if p.pixels[y][x] == 0x000080:
                p.pixels[y][x] = 0x00FFFF
    p.line(round(15.5 * scale), round(2 * scale), round(15.5 * scale), round(29 * scale), 0x00FFFF)
    return p


def write_ico(path, sizes, draw=None):
    images = []
    for size in sizes:
        p = (draw or icon_image)(size)
        xor = bytearray()
        for y in reversed(range(size)):
            for colour in p.pixels[y]:
                c = 0 if colour is None else colour
                xor += bytes((c & 0xFF, c >> 8 & 0xFF, c >> 16))
            xor += bytes((-(size * 3)) % 4)
        mask_row = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in reversed(range(size)):
            bits = bytearray(mask_row)
            for x, colour in enumerate(p.pixels[y]):
                if colour is None:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append(header + xor + mask)
    with open(path, 'wb') as out:
        out.write(struct.pack('<HHH', 0, 1, len(images)))
        offset = 6 + 16 * len(images)
        for size, data in zip(sizes, images):
            out.write(struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(data), offset))
            offset += len(data)
        for data in images:
            out.write(data)


def write_png(path, size, draw=None):
    """The picture as an RGBA PNG, its empty pixels transparent: the icon a Linux desktop shows."""
    p = (draw or icon_image)(size)
    rows = bytearray()
    for row in p.pixels:
        rows.append(0)
        for colour in row:
            rows += bytes((0, 0, 0, 0)) if colour is None else bytes((colour >> 16, colour >> 8 & 0xFF, colour & 0xFF, 255))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(bytes(rows), 9)))
        out.write(chunk(b'IEND', b''))


MAGENTA = 0xFF00FF
# The object images: bitmaps of the small (16) and large (32) set, in the order of their image
# index, each with its colour and letter; magenta is the transparent background.
SMALL_OBJECTS = (146, 493, 137, 148, 150, 151, 158, 211, 212, 213, 623, 153, 404, 406, 409, 411, 413, 415, 417,
                 419, 509)
LARGE_OBJECTS = (203, 494, 206, 205, 200, 210, 198, 214, 216, 215, 657, 204, 405, 407, 408, 410, 412, 414, 416,
                 418)
OBJECT_LOOKS = ((0x000080, 'D'), (0x008000, 'N'), (0x800000, 'S'), (0x808000, 'R'), (0x008080, 'B'),
                (0x800080, 'H'), (0x0000FF, 'P'), (0xFF0000, 'W'), (0x008000, 'G'), (0x000080, 'X'),
                (GREY, 'N'), (0x808000, 'C'), (0x800000, 'L'), (0x008080, 'E'), (0x0000FF, 'F'),
                (0x800080, 'T'), (0xFF0000, 'A'), (0x008000, 'K'), (0x000080, 'M'), (0x808000, 'V'),
                (0x008080, 'Q'))
PROTOCOLS = (311, 312, 313, 496, 503, 497, 504, 498, 507, 499, 506, 500, 505, 502, 501, 508)
PROTOCOL_LETTERS = 'EIPTUHFSDNMLWKAV'


def object_image(size, index):
    p = Picture(size, size, background=MAGENTA)
    colour, letter = OBJECT_LOOKS[index]
    scale = size // 16
    p.rect(1 * scale, 2 * scale, 14 * scale, 11 * scale, BLACK, colour)
    p.rect(5 * scale, 12 * scale, 10 * scale, 13 * scale, BLACK, GREY)
    for dy in range(scale):
        for dx in range(scale):
            q = Picture(4, 5, background=None)
            q.text(0, 0, letter, WHITE)
            for y in range(5):
                for x in range(3):
                    if q.pixels[y][x] is not None:
                        p.put((6 + x) * scale + dx, (4 + y) * scale + dy, WHITE)
    return p


def protocol_image(index):
    p = Picture(16, 16, background=MAGENTA)
    p.rect(2, 2, 13, 13, BLACK, 0xFFFF00 if index % 2 else 0x00FFFF)
    p.text(6, 6, PROTOCOL_LETTERS[index], BLACK)
    return p


def state_strip():
    # Image 0 is no state; then OK, warning, fault and configured, as the tree's state images.
    p = Picture(16 * 5, 16, background=MAGENTA)
    for index, colour in enumerate((None, 0x00FF00, 0xFFFF00, 0xFF0000, 0x0000FF)):
        if colour is not None:
            p.disc(16 * index + 7.5, 7.5, 5, colour, BLACK)
    return p


def small_icon(colour, letter):
    def draw(size):
        p = Picture(size, size, background=None)
        scale = size // 16
        p.rect(1 * scale, 1 * scale, 14 * scale, 14 * scale, BLACK, WHITE)
        for x in range(1 * scale + 1, 14 * scale):
            for y in range(1 * scale + 1, 4 * scale):
                p.put(x, y, colour)
        p.text(6 * scale, 7 * scale, letter, colour)
        return p
    return draw


def activity_icon(size):
    # A sheet of rows under a heading: the log's list of transactions.
    p = Picture(size, size, background=None)
    scale = size // 16
    p.rect(1 * scale, 1 * scale, 14 * scale, 14 * scale, BLACK, WHITE)
    for x in range(1 * scale + 1, 14 * scale):
        for y in range(1 * scale + 1, 4 * scale):
            p.put(x, y, 0x800000)
    for row in (6, 9, 12):
        for dy in range(scale):
            p.line(3 * scale, row * scale + dy, 12 * scale, row * scale + dy, 0x000080)
    return p


def active_test_icon(size):
    # A screen on its stand, answering: a green echo beside it.
    p = Picture(size, size, background=None)
    scale = size // 16
    p.rect(0, 2 * scale, 10 * scale, 9 * scale, BLACK, 0x000080)
    p.rect(3 * scale, 10 * scale, 7 * scale, 11 * scale, BLACK, GREY)
    p.disc(12.5 * scale, 11.5 * scale, 3.2 * scale, 0x00C000, BLACK)
    for dy in range(scale):
        p.line(2 * scale, 4 * scale + dy, 8 * scale, 4 * scale + dy, 0x00FFFF)
    return p


def test_monitor_icon(size):
    # A sheet of scheduled tests under a green heading, each row with its result mark.
    p = Picture(size, size, background=None)
    scale = size // 16
    p.rect(1 * scale, 1 * scale, 14 * scale, 14 * scale, BLACK, WHITE)
    for x in range(1 * scale + 1, 14 * scale):
        for y in range(1 * scale + 1, 4 * scale):
            p.put(x, y, 0x008000)
    for row, mark in ((6, 0x00C000), (9, 0xFF0000), (12, 0x00C000)):
        for dy in range(scale):
            p.line(3 * scale, row * scale + dy, 9 * scale, row * scale + dy, 0x000080)
            p.line(11 * scale, row * scale + dy, 12 * scale, row * scale + dy, mark)
    return p


def selection_strip():
    # The subject selection's rows: image 0 a device (a screen on its stand), 1 a network
    # interface (a card with its port); white is the transparent colour.
    p = Picture(32, 16, background=WHITE)
    p.rect(1, 2, 14, 10, BLACK, 0x000080)
    p.rect(3, 4, 12, 8, BLACK, 0x00FFFF)
    p.rect(5, 11, 10, 13, BLACK, GREY)
    p.rect(17, 4, 30, 11, BLACK, 0x008000)
    for x in range(19, 29, 2):
        p.line(x, 12, x, 14, 0x808000)
    p.rect(25, 6, 28, 9, BLACK, GREY)
    return p


def write_object_images():
    for index, number in enumerate(SMALL_OBJECTS):
        write_bmp(f'objects/small{number}.bmp', object_image(16, index))
    for index, number in enumerate(LARGE_OBJECTS):
        write_bmp(f'objects/large{number}.bmp', object_image(32, index))
    for index, number in enumerate(PROTOCOLS):
        write_bmp(f'objects/protocol{number}.bmp', protocol_image(index))
    write_bmp('objects/state329.bmp', state_strip())
    write_bmp('objects/select621.bmp', selection_strip())
    write_bmp24('objects/legend262.bmp', legend_strip())


# The display palette of the trend legend, red in the high byte as in PALETTE.
DISPLAY_PALETTE = [
    0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x000080,
    0x006400, 0x808000, 0x800080, 0x008080, 0xFFFFFF, 0x000000, 0x808080, 0xC0C0C0,
]


def write_bmp24(path, picture):
    row = (picture.width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(picture.height)):
        line = b''.join(struct.pack('<BBB', c & 0xFF, c >> 8 & 0xFF, c >> 16) for c in picture.pixels[y])
        pixels += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, picture.width, picture.height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    with open(path, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset))
        out.write(header + pixels)


def legend_strip():
    """The 16-pixel pictures of the trend legend and the conversation lists, white transparent:
    0-15 colour swatches, 16-31 the same with a warning mark (a row whose label is not a name),
    32 blank, 34 device, 35 network interface, 36 active test, 37 devices,
    38 packet sizes, 39-47 bars of the size classes, 48 broadcast tree."""
    p = Picture(16 * 49, 16, WHITE)
    for i, colour in enumerate(DISPLAY_PALETTE):
        p.rect(16 * i + 2, 2, 16 * i + 13, 13, BLACK, colour)
        x = 16 * (16 + i)
        p.rect(x + 1, 1, x + 10, 10, BLACK, colour)
        p.rect(x + 8, 6, x + 14, 14, BLACK, 0xFFFF00)
        p.line(x + 11, 8, x + 11, 10, BLACK)
        p.line(x + 11, 12, x + 11, 12, BLACK)
    x = 16 * 34
    p.rect(x + 2, 3, x + 13, 10, BLACK, 0x008080)
    p.rect(x + 5, 11, x + 10, 13, BLACK, GREY)
    x = 16 * 35
    p.rect(x + 1, 5, x + 14, 10, BLACK, 0x008000)
    for dx in range(3, 13, 3):
        p.line(x + dx, 11, x + dx, 14, BLACK)
    x = 16 * 36
    p.rect(x + 2, 2, x + 13, 13, BLACK, 0xFFFF00)
    p.line(x + 4, 8, x + 7, 11, BLACK)
    p.line(x + 7, 11, x + 11, 4, BLACK)
    x = 16 * 37
    p.rect(x + 1, 2, x + 9, 8, BLACK, 0x008080)
    p.rect(x + 6, 7, x + 14, 13, BLACK, 0x008080)
    x = 16 * 38
    for n, h in enumerate((5, 9, 12)):
        p.rect(x + 2 + 4 * n, 14 - h, x + 5 + 4 * n, 14, BLACK, 0x0000FF)
    for n in range(9):
        x = 16 * (39 + n)
        p.rect(x + 5, 13 - n, x + 10, 14, BLACK, 0x800080)
    x = 16 * 48
    p.line(x + 7, 2, x + 7, 13, BLACK)
    p.line(x + 2, 7, x + 13, 7, BLACK)
    p.line(x + 2, 7, x + 2, 13, BLACK)
    p.line(x + 13, 7, x + 13, 13, BLACK)
    return p


def summary_strip():
    """The summary tree's row pictures: bandwidth, hosts, protocols, device, events, active test,
    interface and class, on white, which the tree takes as transparent."""
    p = Picture(16 * 8, 16, WHITE)
    # Bandwidth: three bars rising.
    for i, h in enumerate((5, 9, 13)):
        p.rect(2 + i * 4, 15 - h, 4 + i * 4, 14, BLACK, 0x008000)
    # Hosts: two small screens.
    window(p, 16 + 1, 2, 16 + 9, 8)
    window(p, 16 + 6, 7, 16 + 14, 13)
    # Protocols: three stacked layers.
    for i, colour in enumerate((0xFF0000, 0xFFFF00, 0x0000FF)):
        p.rect(32 + 2, 2 + i * 4, 32 + 13, 5 + i * 4, BLACK, colour)
    # Device, interface and class: the explorer's letters on their colours.
    for x, colour, letter in ((48, 0x000080, 'D'), (96, 0x008080, 'N'), (112, 0x800080, 'C')):
        p.rect(x + 1, 1, x + 14, 14, BLACK, colour)
        p.text(x + 6, 5, letter, WHITE)
    # Events: a bell.
    p.disc(64 + 8, 7, 5, 0xFFFF00, BLACK)
    p.rect(64 + 3, 11, 64 + 12, 12, BLACK, 0xFFFF00)
    # Active test: a ping's echo.
    p.disc(80 + 8, 8, 6, 0x00FFFF, BLACK)
    p.line(80 + 8, 8, 80 + 12, 4, BLACK)
    return p


if __name__ == '__main__':
    for name, buttons in (('toolbar132', BAR_132), ('toolbar156', BAR_156), ('toolbar157', BAR_157)):
        write_bmp(f'{name}.bmp', strip(buttons))
    # Shorter than a pane, so that the pane's own background shows below the picture.
    for number, draw in STATUS.items():
        p = Picture(16, 12)
        draw(p)
        write_bmp(f'status{number}.bmp', p)
    write_ico('vorquel.ico', (32, 16))
    write_png('vorquel.png', 48)
    write_object_images()
    # The worksheet icons of the configuration and report windows, the two icons of set 4 and the
    # tab icons of the settings window (monitor, log, packet capture, history).
    for number, colour, letter in ((256, 0x000080, 'C'), (613, 0x800000, 'R'), (410, 0x008000, 'A'),
                                   (411, 0xFF0000, 'X'), (264, 0x008080, 'M'), (277, 0x808000, 'L'),
                                   (626, 0x800080, 'P'), (257, 0x008000, 'H')):
        write_ico(f'objects/icon{number}.ico', (32, 16), small_icon(colour, letter))
    # The Log Activity window's icon.
    write_ico('objects/icon493.ico', (32, 16), activity_icon)
    # The display frames' icons (device, interface) and the tab icons of the displays (summary,
    # trends, conversations, protocols, layout; the log tab shares the settings window's).
    for number, colour, letter in ((331, 0x000080, 'D'), (485, 0x008000, 'N'), (272, 0x000080, 'S'),
                                   (273, 0x008000, 'T'), (275, 0x800080, 'C'), (254, 0x808000, 'P'),
                                   (610, 0x800000, 'M')):
        write_ico(f'objects/icon{number}.ico', (32, 16), small_icon(colour, letter))
    write_bmp('summary624.bmp', summary_strip())
    # The Active Test window's and the Active Test Monitor's icons.
    write_ico('objects/icon491.ico', (32, 16), active_test_icon)
    write_ico('objects/icon492.ico', (32, 16), test_monitor_icon)
