/*
 * Defines every text the demo shows, in the fixed shapes the header declares: the boot screen
 * lines, the title, four greeting pages, the big font's advance table and the two exit lines. Each
 * char array's size counts the terminating NUL, so a literal longer than its field fails to
 * compile. shownTexts starts out pointing at these arrays, and the scenes read them through it.
 */
#include "assets/texts.h"

// Fewer than bootTextLineCount initialisers still compile, leaving the missing entries null
// pointers. Each doubled backslash in the art is a C escape that shows one backslash.
const char* const bootTextLines[bootTextLineCount] = {
    // 0x7F is the small font's copyright sign; the literal is split so the escape ends before 1987,
    // and bracketed to show the split is meant.
    ("Copyright \x7f" "1987 Team Talvera, Inc."),
    "All rights reserved.",
    "Release 1.3",
    "",
    ".:    T         A         L        V         E        R         A    :.",
    "   _______     ___     _        _     _   ______   ______      ___     .",
    "  [__   __]   /:::\\   [:]      [:]   [:] [:_____] [:____:\\    /:::\\   .:",
    "     [:]     /:/ \\:\\  [:]      [:]   [:] [:]      [:]   [:]  /:/ \\:\\  .:",
    "     [:]    [:]   [:] [:]      [:]   [:] [:]___   [:]___/:/ [:]   [:] .:",
    "     [:]    [:]___[:] [:]      [:]   [:] [:____]  [:]__ _/  [:]___[:]   .:::",
    "     [:]    [:::::::] [:]      \\:\\   /:/ [:]      [:]  \\:\\  [:::::::] .",
    "     [:]    [:]   [:] [:]       \\:\\ /:/  [:]      [:]   \\:\\ [:]   [:].",
    "     [:]    [:]   [:] [:]____    \\:::/   [:]____  [:]   [:] [:]   [:]",
    "     [_]    [_]   [_] [______]    \\_/    [______] [_]   [_] [_]   [_] ..::::.",
    ".:_________________________________________________________________________:.",
    "  \\:::::::::::::::::::::::::::::::::::::::::::::::/",
    "     \\_________________________________________/             nyx",
    "                 \\:::/.",
    "",
};

// Eighteen bytes hold the 17 characters and the terminating NUL.
const char titleText[18] = "orvandel skyline?";

// A line may have at most 50 characters; shorter and empty lines are padded with NUL bytes up to
// the 51-byte field.
const char greetingPages[4][6][51] = {
    {
        "c i t y   o f   n e o n",
        "made of the dust of old disks",
        "",
        "",
        "a skyline for the night",
        "at cortex - 14.8.1988",
    },
    {
        "we lit the towers one by one",
        "and let the city hum our tunes.",
        "",
        "turn the volume up and stay",
        "until the last light goes out",
        "sleep well. bye!",
    },
    {
        "greetings!",
        "",
        "nullfield - kaskade - ferrolux",
        "byte rangers - polar & sonic",
        "the vaulters - mirages - osmium",
        "quartz - lowtide - everyone!",
    },
    {
        "the people of talvera:",
        "",
        "code:..................... nyx / orla vance",
        "graphics:............. brisk / tamsin",
        "music:............................... kestrel",
        "texts & ascii:............ nyx / mirabel",
    },
};

// Narrow glyphs step less; "~" and code 127 do not advance at all.
const unsigned char glyphAdvance[96] = {
    6,  4,  14, 14, 14, 14, 14, 4,  14, 14, 14, 14, 14, 9,  4,  14,  // 32-47
    14, 5,  14, 14, 14, 14, 14, 14, 14, 14, 4,  14, 14, 14, 14, 14,  // 48-63
    14, 14, 14, 14, 14, 14, 14, 14, 14, 4,  14, 14, 14, 14, 14, 14,  // 64-79
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 80-95
    14, 14, 14, 14, 14, 14, 14, 14, 14, 9,  14, 14, 14, 14, 14, 14,  // 96-111
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 0,  0,   // 112-127
};

// The spaces belong to the text and place the words within the line; each size is the text's
// length plus one for the NUL.
const char exitFailureLine[62] = " Software Failure.       Press left mouse button to continue.";
const char exitMeditationLine[61] = "              Guru Meditation #0100000C.00FE800             ";

// The members follow ShownTexts' order; greetingPages decays to a pointer to its first page of six
// lines.
ShownTexts shownTexts = {bootTextLines, titleText, greetingPages, exitFailureLine, exitMeditationLine};
