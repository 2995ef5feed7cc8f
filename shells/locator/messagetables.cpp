// The load-failure message templates, one table of four per language, each stored in
// its language's ANSI code page (written by gen_messagetables.py).
#include "locator/messagetables.h"

namespace dk::shells {

// Indexed as [language][number - 1], with rows in MessageLanguage order and columns holding
// templates 1 to 4. Each hex escape is closed with "" so that a following letter such as K or B is
// not read as part of the escape. Values bind by insert number, not by position, so a language may
// reorder them: German message 2 puts %1 mid-sentence, and Chinese message 3 names %2 before %1.
// Any row change must keep the insert numbers that buildEngineLoadError fills: message 2 uses %1,
// message 3 uses %1!d! to %3, and message 4 uses %1 to %4.
const char* const kMessageTemplates[kLanguageCount][kMessageCount] = {
    // English, code page 1252
    {
        "%1 requires a version %2 (or compatible) Dravik Run-Time Engine.  Please contact the vendor of %3 to correct this problem.",
        "Unable to locate the Dravik Run-Time Engine.\n\n%1",
        "System error %1!d! while loading the Dravik Run-Time Engine (%2).\n\n%3",
        "The version %1 Dravik Run-Time Engine (%2) is not compatible with %3.\n\n%4",
    },
    // German, code page 1252
    {
        "%1 erfordert eine Version %2 (oder eine kompatible) der Dravik Runtime-Engine.  Nehmen Sie bitte mit dem Verk\xE4""ufer von %3 Kontakt auf, um dieses Problem zu beheben.",
        "Dravik Runtime-Engine \n\n%1 konnte nicht gefunden werden.",
        "Systemfehler %1!d! beim Laden der Dravik Runtime-Engine (%2).\n\n%3",
        "Die Version %1 der Dravik Runtime-Engine (%2) ist mit %3 nicht kompatibel.\n\n%4",
    },
    // French, code page 1252
    {
        "%1 requiert la version %2 (ou compatible) du moteur d'ex\xE9""cution de Dravik. Veuillez contacter le vendeur de %3 pour r\xE9""soudre ce probl\xE8""me.",
        "Impossible de trouver le moteur d'ex\xE9""cution de Dravik.\n\n%1",
        "Une erreur syst\xE8""me %1!d! s'est produite lors du chargement du moteur d'ex\xE9""cution de Dravik (%2).\n\n%3",
        "La version %1 du moteur d'ex\xE9""cution de Dravik (%2) n'est pas compatible avec %3.\n\n%4",
    },
    // Japanese, code page 932
    {
        "%1 \x82""\xCD""\xCA""\xDE""\xB0""\xBC""\xDE""\xAE""\xDD"" %2 (\x82""\xDC""\x82""\xBD""\x82""\xCD""\x8C""\xDD""\x8A""\xB7""\x82""\xCC""\xCA""\xDE""\xB0""\xBC""\xDE""\xAE""\xDD""\x82""\xCC"") Dravik \xD7""\xDD""\xC0""\xB2""\xD1"" \xB4""\xDD""\xBC""\xDE""\xDD""\x82""\xAA""\x95""K\x97""v\x82""\xC5""\x82""\xB7""\x81""B\x82""\xB1""\x82""\xCC""\x96""\xE2""\x91""\xE8""\x82""\xF0""\x89""\xF0""\x8C""\x88""\x82""\xB7""\x82""\xE9""\x82""\xC9""\x82""\xCD""%3 \x82""\xCC""\x90""\xBB""\x91""\xA2""\x8C""\xB3""\x82""\xD6""\x82""\xB2""\x98""A\x97""\x8D""\x89""\xBA""\x82""\xB3""\x82""\xA2""\x81""B",
        "Dravik \xD7""\xDD""\xC0""\xB2""\xD1"" \xB4""\xDD""\xBC""\xDE""\xDD""\x82""\xAA""\x8C""\xA9""\x82""\xC2""\x82""\xA9""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""\x82""\xC5""\x82""\xB5""\x82""\xBD""\x81""B\n\n%1",
        "\xBC""\xBD""\xC3""\xD1""\xB4""\xD7""\xB0""\x81""F %1!d! \x82""\xAA""Dravik \xD7""\xDD""\xC0""\xB2""\xD1"" \xB4""\xDD""\xBC""\xDE""\xDD""\x82""\xCC""\xDB""\xB0""\xC4""\xDE""\x92""\x86""\x82""\xC9""\x94""\xAD""\x90""\xB6""\x82""\xB5""\x82""\xDC""\x82""\xB5""\x82""\xBD"" (%2)\x81""B\n\n%3",
        "\xCA""\xDE""\xB0""\xBC""\xDE""\xAE""\xDD"" %1 Dravik \xD7""\xDD""\xC0""\xB2""\xD1"" \xB4""\xDD""\xBC""\xDE""\xDD"" (%2)\x82""\xCD""%3\x82""\xC6""\x8C""\xDD""\x8A""\xB7""\x90""\xAB""\x82""\xAA""\x82""\xA0""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""\x81""B\n\n%4",
    },
    // Korean, code page 949
    {
        "%1\xC0""\xBA""  Dravik \xB7""\xB1""\xC5""\xB8""\xC0""\xD3"" \xBF""\xA3""\xC1""\xF8"" \xB9""\xF6""\xC0""\xFC"" %2(\xB6""\xC7""\xB4""\xC2"" \xC0""\xCC""\xBF""\xCD"" \xC8""\xA3""\xC8""\xAF""\xB5""\xC7""\xB4""\xC2"")\xC0""\xCC"" \xC7""\xCA""\xBF""\xE4""\xC7""\xD5""\xB4""\xCF""\xB4""\xD9"".  \xC0""\xCC"" \xB9""\xAE""\xC1""\xA6""\xB8""\xA6"" \xC7""\xD8""\xB0""\xE1""\xC7""\xCF""\xB1""\xE2"" \xC0""\xA7""\xC7""\xD8""\xBC""\xAD""\xB4""\xC2"" %3 \xC6""\xC7""\xB8""\xC5""\xC0""\xDA""\xBF""\xA1"" \xBF""\xAC""\xB6""\xF4"" \xC7""\xCF""\xBD""\xCA""\xBD""\xC3""\xBF""\xC0"".",
        "Dravik \xB7""\xB1""\xC5""\xB8""\xC0""\xD3"" \xBF""\xA3""\xC1""\xF8""\xC0""\xBB"" \xC3""\xA3""\xC0""\xBB"" \xBC""\xF6"" \xBE""\xF8""\xBD""\xC0""\xB4""\xCF""\xB4""\xD9"".\n\n%1",
        "\xBD""\xC3""\xBD""\xBA""\xC5""\xDB"" \xBF""\xA1""\xB7""\xAF"" %1!d! \xB0""\xA1"" Dravik \xB7""\xB1""\xC5""\xB8""\xC0""\xD3"" \xBF""\xA3""\xC1""\xF8"" (%2)\xC0""\xBB"" \xB7""\xCE""\xB5""\xE5""\xC7""\xD2"" \xB6""\xA7"" \xB9""\xDF""\xBB""\xFD""\xC7""\xCF""\xBF""\xB4""\xBD""\xC0""\xB4""\xCF""\xB4""\xD9"".\n\n%3",
        "Dravik \xB7""\xB1""\xC5""\xB8""\xC0""\xD3"" \xBF""\xA3""\xC1""\xF8"" (%2) \xB9""\xF6""\xC0""\xFC"" %1\xC0""\xCC"" %3\xB0""\xFA"" \xC8""\xA3""\xC8""\xAF""\xB5""\xC7""\xC1""\xF6"" \xBE""\xCA""\xBD""\xC0""\xB4""\xCF""\xB4""\xD9"".\n\n%4",
    },
    // Chinese, code page 936
    {
        "%1\xB1""\xD8""\xD0""\xEB""\xCA""\xB9""\xD3""\xC3""Dravik\xD4""\xCB""\xD0""\xD0""\xCA""\xB1""\xD2""\xFD""\xC7""\xE6""%2\xB0""\xE6""\xA3""\xA8""\xBB""\xF2""\xBF""\xC9""\xBC""\xE6""\xC8""\xDD""\xB0""\xE6""\xB1""\xBE""\xA3""\xA9""\xA1""\xA3""\xC7""\xEB""\xC1""\xAA""\xCF""\xB5""%3\xB5""\xC4""\xB9""\xA9""\xD3""\xA6""\xC9""\xCC""\xD2""\xD4""\xBD""\xE2""\xBE""\xF6""\xB8""\xC3""\xCE""\xCA""\xCC""\xE2""\xA1""\xA3""",
        "\xCE""\xDE""\xB7""\xA8""\xD5""\xD2""\xB5""\xBD""Dravik\xD4""\xCB""\xD0""\xD0""\xCA""\xB1""\xD2""\xFD""\xC7""\xE6""\xA1""\xA3""\n\n%1",
        "\xBC""\xD3""\xD4""\xD8""Dravik\xD4""\xCB""\xD0""\xD0""\xCA""\xB1""\xD2""\xFD""\xC7""\xE6""(%2)\xCA""\xB1""\xB3""\xF6""\xCF""\xD6""\xCF""\xB5""\xCD""\xB3""\xB4""\xED""\xCE""\xF3""%1!d!\xA1""\xA3""\n\n%3",
        "Dravik\xD4""\xCB""\xD0""\xD0""\xCA""\xB1""\xD2""\xFD""\xC7""\xE6""(%2) %1\xB0""\xE6""\xCE""\xDE""\xB7""\xA8""\xBC""\xE6""\xC8""\xDD""%3\xA1""\xA3""\n\n%4",
    },
};

}  // namespace dk::shells
