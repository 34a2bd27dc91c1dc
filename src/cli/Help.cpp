/*
 * Holds the help text qvn prints: one overview of every command, and for each command a usage text
 * with its options. The overview is a single string view, left outside the anonymous namespace.
 * The per-command texts sit in a fixed table private to this file and are reached only through
 * CommandHelp, which maps a command name to its text. All of them are views of string literals, so
 * each view handed out stays valid for the whole run and nothing is built or freed. The overview
 * and the table name the same ten commands, so a command added to one belongs in the other.
 */
#include "cli/Help.h"

#include <array>
#include <utility>

namespace quorvane {

// The text shown for qvn help with no command. Each command line gives the command's name and its
// first argument as the command takes it: wrap and unwrap take several files or a folder, and
// preview takes a kind or a container, as its own usage text shows. The KIND paragraph says only
// make and check take all, and only make, preview and check take screen. The exit-status paragraph
// lists three outcomes; the commands here return kExitOk and kExitFailed and throw UsageError for
// bad arguments, so this wording must follow them if they change.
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
    "                      PNG into .ozt, .ozb, .ozp), or a folder's pictures back\n"
    "  unwrap FILE.ozj...  take the JPEG out of .ozj containers (the TGA, BMP, PNG\n"
    "                      of .ozt, .ozb, .ozp), or every container of a folder\n"
    "  edit FILE.ozt       edit a texture in a picture editor; every save goes back in\n"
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

// One entry per command, name first, searched in order by CommandHelp. The size 10 must equal the
// number of entries, and a longer list does not compile. Each text restates rules the command code
// enforces. Wrap's usage lists -o, --no-backup, --fix and --as-is, the options WrapCommand parses
// apart from --force, which it rejects with a UsageError. Unwrap's --to takes only png, as
// UnwrapCommand checks. Edit names the four extensions that EditCommand's error message names. A
// folder needs -o in both wrap and unwrap, as FolderArgument throws. Change these texts together
// with the parsing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kCommands = {{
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
     "       qvn preview CONTAINER [-o FILE] [--background checker|none|#RRGGBB] [--force]\n"
     "\n"
     "Puts a kind's tiles from DIR together into one picture, or composes the title\n"
     "screen as the client lays out DIR's headboard, loading set and footer at WxH\n"
     "(default 1280x1024). The screen shows Loading 1, or Loading 2 when DIR has none\n"
     "of Loading 1's files. FILE (default KIND-preview.png) is written as PNG, JPEG\n"
     "or BMP by its extension: .png, .jpg or .jpeg, .bmp. A CONTAINER (.ozj, .ozt,\n"
     ".ozb or .ozp) is shown as the client shows it: an .ozt read by the client's\n"
     "fixed offsets, misreadings kept, what is transparent over a checkerboard\n"
     "(default NAME-preview.png).\n"
     "\n"
     "  -o FILE       the picture to write\n"
     "  --size WxH    the client's window size for the title screen, up to 8192 a\n"
     "                side and 8192x4320 in all\n"
     "  --background  what shows through a container's transparent parts: checker\n"
     "                (the default), a colour as #RRGGBB, or none (the transparency\n"
     "                kept, in a PNG)\n"
     "  --force       replace FILE when it exists (else it is left and qvn fails)\n"},
    {"check",
     "usage: qvn check DIR [KIND...] [--json]\n"
     "       qvn check DIR --all-containers [--json]\n"
     "\n"
     "Says what DIR holds of each kind (every kind by default; all, screen and kind\n"
     "names may be given) and whether each container is sound: the game's layout, a\n"
     "JPEG that decodes with nothing mended, 8-bit samples, the tile's size. Progressive,\n"
     "extended sequential and greyscale JPEGs are noted but pass (the client decodes\n"
     "them); CMYK, arithmetic-coded, lossless and 12-bit JPEGs fail. A kind none of whose files are there is\n"
     "absent, which is no failure; one with some files missing is incomplete.\n"
     "\n"
     "  --all-containers  every .ozj, .ozt, .ozb and .ozp under DIR and its\n"
     "                    subfolders, whatever its name: what the client refuses or\n"
     "                    misdraws in each (a TGA, BMP or PNG it misreads, a picture\n"
     "                    cut short, contents of another kind than the name says);\n"
     "                    a head that is no copy of the picture's start is a note,\n"
     "                    since the client skips it; fails when there is none\n"
     "  --json            the same findings for scripts, one object per file\n"},
    {"restore",
     "usage: qvn restore DIR [BACKUP]\n"
     "       qvn restore DIR --list\n"
     "\n"
     "Puts the game files of the most recent backup of DIR (or of the one named) back,\n"
     "after backing up the files it replaces, so that restoring again undoes it. A\n"
     "folder wrap backs up each subfolder it changes under one name: restoring the\n"
     "folder given to wrap brings back every subfolder's files of that run at once.\n"
     "\n"
     "  --list  the backups of DIR and its subfolders, a run's once, the most recent last\n"},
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
     "usage: qvn wrap FILE... [-o DIR] [--no-backup] [--fix | --as-is]\n"
     "       qvn wrap FOLDER -o DIR [--no-backup] [--fix | --as-is]\n"
     "\n"
     "Wraps picture files into the game's containers, beside each input or in DIR;\n"
     "the pictures are kept. A JPEG becomes an .ozj, a BMP an .ozb, a TGA an .ozt, and\n"
     "any other picture (PNG, GIF, TIFF, WebP) the container of its name there (a PNG\n"
     "unwrapped from an .ozj goes back into it, encoded at the quality and sampling\n"
     "of the JPEG it replaces, said on its line), else an .ozt written as the client\n"
     "reads it: 32-bit, rows bottom-up, its transparency kept. A name that carries a\n"
     "container's kind (a.ozj.png, a.ozp.png) goes into that kind. A JPEG that no\n"
     "client is known to load (CMYK, 12-bit, arithmetic-coded, lossless, cut short\n"
     "or damaged), a TGA the client misreads (an ID field, run-length encoded,\n"
     "top-down, not 32-bit) and a BMP it cannot take (compressed, top-down, not 8\n"
     "or 24-bit) are refused with the reason; a file that is no TGA or BMP at all\n"
     "(no width, a palette or pixels out of place) is refused whatever is asked.\n"
     "\n"
     "Given a FOLDER (as unwrap DIR -o FOLDER leaves it), every picture under it goes\n"
     "back into the container of the same relative path under DIR, found in any\n"
     "letter case: one that already holds the picture is left untouched, a changed\n"
     "one keeps its name and layout and is backed up first (every subfolder's\n"
     "under one name: qvn restore DIR undoes the run). Two pictures of one\n"
     "container (a.png beside a.tga): the newer is taken and the other named. A\n"
     "picture that cannot go back as it was is named with the reason.\n"
     "\n"
     "  -o DIR       where the containers go\n"
     "  --no-backup  replace containers without keeping them\n"
     "  --fix        rewrite a TGA or BMP the client misreads in the form it reads\n"
     "  --as-is      wrap such a file as it is (each line says what is misread)\n"},
    {"unwrap",
     "usage: qvn unwrap FILE... [-o DIR] [--to png] [--force]\n"
     "       qvn unwrap DIR -o FOLDER [--to png] [--force]\n"
     "\n"
     "Writes the picture file inside each container beside it or in DIR: the JPEG of\n"
     "an .ozj (the game's layout or a bare JPEG; bytes after the JPEG's end other\n"
     "than our own trailer are left out and said), the TGA of an .ozt, the BMP of an\n"
     ".ozb, the PNG of an .ozp, byte for byte. Given a folder DIR, every container\n"
     "under it and its subfolders goes into the same tree under FOLDER (names kept,\n"
     "the picture's extension), with a count per kind; FOLDER may not lie inside DIR.\n"
     "Where containers of two kinds share a name (a.ozj and a.ozt), each picture\n"
     "keeps its container's kind in its name (a.ozj.png, a.ozt.png), so that wrap\n"
     "takes each back to its own.\n"
     "\n"
     "  -o DIR    where the picture files go\n"
     "  --to png  write a PNG of each instead, the pixels as the client decodes them:\n"
     "            an .ozt's transparency kept as the client takes it, a JPEG's\n"
     "            colour profile left unapplied (said)\n"
     "  --force   replace a file that exists (else it is left and qvn fails)\n"},
    {"edit",
     "usage: qvn edit CONTAINER [--with PROGRAM]\n"
     "\n"
     "Opens the picture of a container (.ozj, .ozt, .ozb or .ozp) as a PNG in the\n"
     "desktop's program for it (xdg-open; on Windows its edit verb), or in PROGRAM.\n"
     "Every save of that PNG goes back into the container, with a line per save: an\n"
     "edit the client would refuse is said and leaves the container as it was, an\n"
     ".ozj is encoded at the quality and sampling it had. The container is backed\n"
     "up once, before the first save goes in. Enter or Ctrl-C ends; the PNG lives in\n"
     "a private temporary folder, removed at the end.\n"
     "\n"
     "  --with PROGRAM  the editor to open the picture with\n"},
    {"help",
     "usage: qvn help [COMMAND]\n"
     "\n"
     "Shows the overview of every command, or the usage and options of COMMAND\n"
     "(the same as qvn COMMAND --help).\n"},
}};

}  // namespace

// Looks a command up by exact, case-sensitive comparison, so "Wrap" or "wrap " finds nothing.
// Returns the text of the first matching entry; since every name in the table is distinct, at most
// one can match. The returned view refers to a literal with static storage, so the caller may keep
// it past this call and nothing is copied. An unknown name gives nullopt, leaving it to the caller
// to decide what to say.
std::optional<std::string_view> CommandHelp(std::string_view command) {
    // A linear scan over the ten entries. The structured binding gives name and help as views into
    // the table, and comparing two string_views compares their characters, not their addresses.
    // For example, "unwrap" fails against the first seven names and matches the eighth.
    for (const auto& [name, help] : kCommands)
        if (name == command) return help;
    // Reached for any name not in the table, including kind names such as headboard, all or
    // screen, which are arguments of commands rather than commands.
    return std::nullopt;
}

}  // namespace quorvane
