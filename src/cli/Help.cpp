#include "cli/Help.h"

#include <array>
#include <utility>

namespace quorvane {

const std::string_view kQvnOverview =
    "usage: qvn COMMAND [ARGS]\n"
    "\n"
    "  make KIND PICTURE   make a kind's game files from a picture\n"
    "  preview KIND DIR    a kind's tiles from DIR put together, or the title screen\n"
    "  check DIR           what a client folder holds, and whether each file is sound\n"
    "  restore DIR         put the files a run replaced back\n"
    "  info PICTURE...     format, size and depth from a picture's header\n"
    "  kinds               the interface kinds, their tiles and file names\n"
    "  wrap FILE.jpg...    wrap JPEG files into .ozj containers (and TGA, BMP,\n"
    "                      PNG into .ozt and .ozb), or a folder's pictures back\n"
    "  unwrap FILE.ozj...  take the JPEG out of .ozj containers (the TGA, the BMP\n"
    "                      of .ozt, .ozb), or every container of a folder\n"
    "  help [COMMAND]      this text, or a command's usage (also: qvn COMMAND --help)\n"
    "\n"
    "KIND: headboard loading1 loading2 footer load; make and check also take all\n"
    "(every kind), and make, preview and check take screen (the title screen:\n"
    "headboard, loading and footer). Kind names are read in any letter case.\n"
    "\n"
    "The game client loads baseline JPEG files with three colour components,\n"
    "wrapped in .ozj containers; qvn writes exactly those.\n"
    "\n"
    "Exit status: 0 when everything asked was done (check: everything present is\n"
    "sound), 1 when a file could not be read or written (check: a problem was\n"
    "found), 2 for a usage error.\n"
    "\n"
    "  --help     this text        --version  the version and the vector code in use\n"
    "See qvn(1) for the files each kind writes and examples.\n";

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCommands = {{
    {"make",
     "usage: qvn make KIND PICTURE [-o DIR] [--fit stretch|crop|pad] [--focus X,Y] [--for WxH]\n"
     "                [--quality N] [--chroma half|full] [--no-backup] [--drop-twins]\n"
     "\n"
     "Makes the game files of KIND from PICTURE (JPEG, PNG, GIF, BMP, TIFF, WebP) in DIR\n"
     "(default: the current folder): the picture is scaled onto the kind's canvas, cut\n"
     "into tiles, and every tile is encoded and wrapped under the name the client loads.\n"
     "KIND: headboard loading1 loading2 footer load, all (every kind), or screen (one\n"
     "picture across the title screen: headboard, both loading sets and footer, each\n"
     "cut from its band of one 1280x1024 screen).\n"
     "\n"
     "  -o DIR           where the game files go (the last folder is made when missing)\n"
     "  --fit stretch    fill the canvas, distorting the picture (the default, as the\n"
     "                   desktop program does)\n"
     "  --fit crop       fill the canvas, cutting the overhanging edges\n"
     "  --focus X,Y      with --fit crop: the point of the picture the part kept is\n"
     "                   centred on, as fractions of its width and height (default\n"
     "                   0.5,0.5, the middle; 0,0.5 keeps the left edge)\n"
     "  --fit pad        the whole picture between black bars\n"
     "  --for WxH        the players' window size: the picture is placed on a WxH screen\n"
     "                   and every kind cut from its region of it, so that the client's\n"
     "                   stretch to a WxH window shows it as placed: undistorted with\n"
     "                   --fit crop or pad (default: the client's own layout; make\n"
     "                   screen then uses 1280x1024)\n"
     "  --quality N      JPEG quality 1 to 100 (default 75, as the desktop program\n"
     "                   writes); higher quality means bigger files\n"
     "  --chroma full    colour at full resolution (4:4:4), as a client's own title\n"
     "                   files are; the default, half, samples colour at half\n"
     "                   resolution each way (4:2:0) and makes smaller files\n"
     "  --no-backup      replace game files without keeping them\n"
     "  --drop-twins     where a game file is in DIR twice, under names that differ\n"
     "                   only in letter case, replace one and remove the others\n"
     "                   (backed up); without it such a folder is refused\n"
     "\n"
     "Game files of the same names are replaced, a file under another letter case\n"
     "in place under its own name; before anything is replaced, the files are copied\n"
     "into DIR/.quorvane-backup/DATE_TIME/ (UTC) and the copies checked, and when that\n"
     "fails nothing is replaced. A run whose files equal those on disk keeps no backup.\n"
     "Transparent pixels become black.\n"},
    {"preview",
     "usage: qvn preview KIND DIR [-o FILE] [--force]\n"
     "       qvn preview screen DIR [--size WxH] [-o FILE] [--force]\n"
     "       qvn preview CONTAINER [-o FILE] [--force]\n"
     "\n"
     "Puts a kind's tiles from DIR together into one picture, or composes the title\n"
     "screen as the client lays out DIR's headboard, loading set and footer at WxH\n"
     "(default 1280x1024). The screen shows Loading 1, or Loading 2 when DIR has none\n"
     "of Loading 1's files. FILE (default KIND-preview.png) is written as PNG, JPEG\n"
     "or BMP by its extension: .png, .jpg or .jpeg, .bmp. A CONTAINER (.ozj, .ozt,\n"
     "or .ozb) is shown as the client shows it: an .ozt read by the client's fixed\n"
     "offsets, misreadings and transparency kept (default NAME-preview.png).\n"
     "\n"
     "  -o FILE     the picture to write\n"
     "  --size WxH  the client's window size for the title screen, up to 8192 a side\n"
     "              and 8192x4320 in all\n"
     "  --force     replace FILE when it exists (else it is left and qvn fails)\n"},
    {"check",
     "usage: qvn check DIR [KIND...] [--json]\n"
     "       qvn check DIR --all-containers [--json]\n"
     "\n"
     "Says what DIR holds of each kind (every kind by default; all, screen and kind\n"
     "names may be given) and whether each container is sound: the game's layout, a\n"
     "JPEG that decodes with nothing mended, 8-bit samples, the tile's size. Progressive\n"
     "and greyscale JPEGs are noted but pass (a client's own data holds both); CMYK,\n"
     "arithmetic-coded and 12-bit JPEGs fail. A kind none of whose files are there is\n"
     "absent, which is no failure; one with some files missing is incomplete.\n"
     "\n"
     "  --all-containers  every .ozj, .ozt and .ozb under DIR and its subfolders,\n"
     "                    whatever its name: what the client refuses or misdraws\n"
     "                    in each (a TGA or BMP it misreads, a head that is no copy\n"
     "                    of the picture's start, a picture cut short, contents of\n"
     "                    another kind than the name says); fails when there is none\n"
     "  --json            the same findings for scripts, one object per file\n"},
    {"restore",
     "usage: qvn restore DIR [BACKUP]\n"
     "       qvn restore DIR --list\n"
     "\n"
     "Puts the game files of the most recent backup of DIR (or of the one named) back,\n"
     "after backing up the files it replaces, so that restoring again undoes it.\n"
     "\n"
     "  --list  the backups of DIR, the most recent last\n"},
    {"info",
     "usage: qvn info PICTURE...\n"
     "\n"
     "Prints each picture's format, width, height, depth and file size, read from its\n"
     "header without decoding it.\n"},
    {"kinds",
     "usage: qvn kinds\n"
     "\n"
     "Lists the interface kinds: their canvases, tiles, file names and positions.\n"},
    {"wrap",
     "usage: qvn wrap FILE... [-o DIR] [--no-backup] [--fix] [--force]\n"
     "       qvn wrap FOLDER -o DIR [--no-backup] [--fix] [--force]\n"
     "\n"
     "Wraps picture files into the game's containers, beside each input or in DIR;\n"
     "the pictures are kept. A JPEG becomes an .ozj, a BMP an .ozb, a TGA an .ozt, and\n"
     "any other picture (PNG, GIF, TIFF, WebP) an .ozt written as the client reads it:\n"
     "32-bit, rows bottom-up, its transparency kept. A JPEG that no client is known to\n"
     "load (CMYK, 12-bit, arithmetic-coded, cut short or damaged), a TGA the client\n"
     "misreads (an ID field, run-length encoded, top-down, not 32-bit) and a BMP it\n"
     "cannot take (compressed, top-down, not 8 or 24-bit) are refused with the reason.\n"
     "\n"
     "Given a FOLDER (as unwrap DIR -o FOLDER leaves it), every picture under it goes\n"
     "back into the container of the same relative path under DIR, found in any\n"
     "letter case: one that already holds the picture is left untouched, a changed\n"
     "one keeps its name and layout and is backed up first. A picture that cannot\n"
     "go back as it was is named with the reason.\n"
     "\n"
     "  -o DIR       where the containers go\n"
     "  --no-backup  replace containers without keeping them\n"
     "  --fix        rewrite a TGA or BMP the client misreads in the form it reads\n"
     "  --force      wrap such a file as it is\n"},
    {"unwrap",
     "usage: qvn unwrap FILE... [-o DIR] [--to png] [--force]\n"
     "       qvn unwrap DIR -o FOLDER [--to png] [--force]\n"
     "\n"
     "Writes the picture file inside each container beside it or in DIR: the JPEG of\n"
     "an .ozj (the game's layout or a bare JPEG, with or without a trailer; it says\n"
     "which), the TGA of an .ozt, the BMP of an .ozb, byte for byte. Given a folder\n"
     "DIR, every container under it and its subfolders goes into the same tree under\n"
     "FOLDER (names kept, the picture's extension), with a count per kind.\n"
     "\n"
     "  -o DIR    where the picture files go\n"
     "  --to png  write a PNG of each instead (an .ozt's transparency kept, as the\n"
     "            client takes it)\n"
     "  --force   replace a file that exists (else it is left and qvn fails)\n"},
    {"help",
     "usage: qvn help [COMMAND]\n"
     "\n"
     "Shows the overview of every command, or the usage and options of COMMAND\n"
     "(the same as qvn COMMAND --help).\n"},
}};

}  // namespace

std::optional<std::string_view> CommandHelp(std::string_view command) {
    for (const auto& [name, help] : kCommands)
        if (name == command) return help;
    return std::nullopt;
}

}  // namespace quorvane
