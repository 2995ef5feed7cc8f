#!/usr/bin/env python3
"""Writes messagetables.cpp: the load-failure message templates of each language, stored as
the bytes of that language's ANSI code page, since the message box that shows them is the
ANSI one. Run from this folder after changing a template."""

TABLES = [
    ("English", "cp1252", [
        "%1 requires a version %2 (or compatible) Dravik Run-Time Engine.  Please contact the vendor of %3 to correct this problem.",
        "Unable to locate the Dravik Run-Time Engine.\n\n%1",
        "System error %1!d! while loading the Dravik Run-Time Engine (%2).\n\n%3",
        "The version %1 Dravik Run-Time Engine (%2) is not compatible with %3.\n\n%4",
    ]),
    ("German", "cp1252", [
        "%1 erfordert eine Version %2 (oder eine kompatible) der Dravik Runtime-Engine.  Nehmen Sie bitte mit dem Verkäufer von %3 Kontakt auf, um dieses Problem zu beheben.",
        "Dravik Runtime-Engine \n\n%1 konnte nicht gefunden werden.",
        "Systemfehler %1!d! beim Laden der Dravik Runtime-Engine (%2).\n\n%3",
        "Die Version %1 der Dravik Runtime-Engine (%2) ist mit %3 nicht kompatibel.\n\n%4",
    ]),
    ("French", "cp1252", [
        "%1 requiert la version %2 (ou compatible) du moteur d'exécution de Dravik. Veuillez contacter le vendeur de %3 pour résoudre ce problème.",
        "Impossible de trouver le moteur d'exécution de Dravik.\n\n%1",
        "Une erreur système %1!d! s'est produite lors du chargement du moteur d'exécution de Dravik (%2).\n\n%3",
        "La version %1 du moteur d'exécution de Dravik (%2) n'est pas compatible avec %3.\n\n%4",
    ]),
    ("Japanese", "cp932", [
        "%1 はﾊﾞｰｼﾞｮﾝ %2 (または互換のﾊﾞｰｼﾞｮﾝの) Dravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが必要です。この問題を解決するには%3 の製造元へご連絡下さい。",
        "Dravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが見つかりませんでした。\n\n%1",
        "ｼｽﾃﾑｴﾗｰ： %1!d! がDravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝのﾛｰﾄﾞ中に発生しました (%2)。\n\n%3",
        "ﾊﾞｰｼﾞｮﾝ %1 Dravik ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝ (%2)は%3と互換性がありません。\n\n%4",
    ]),
    ("Korean", "cp949", [
        "%1은  Dravik 런타임 엔진 버전 %2(또는 이와 호환되는)이 필요합니다.  이 문제를 해결하기 위해서는 %3 판매자에 연락 하십시오.",
        "Dravik 런타임 엔진을 찾을 수 없습니다.\n\n%1",
        "시스템 에러 %1!d! 가 Dravik 런타임 엔진 (%2)을 로드할 때 발생하였습니다.\n\n%3",
        "Dravik 런타임 엔진 (%2) 버전 %1이 %3과 호환되지 않습니다.\n\n%4",
    ]),
    ("Chinese", "cp936", [
        "%1必须使用Dravik运行时引擎%2版（或可兼容版本）。请联系%3的供应商以解决该问题。",
        "无法找到Dravik运行时引擎。\n\n%1",
        "加载Dravik运行时引擎(%2)时出现系统错误%1!d!。\n\n%3",
        "Dravik运行时引擎(%2) %1版无法兼容%3。\n\n%4",
    ]),
]


def c_literal(data: bytes) -> str:
    out = []
    for b in data:
        if b == 0x0A:
            out.append("\\n")
        elif 0x20 <= b < 0x7F and chr(b) not in '"\\?':
            out.append(chr(b))
        else:
            out.append("\\x%02X\"\"" % b)
    return '"' + "".join(out) + '"'


def main() -> None:
    lines = [
        "// The load-failure message templates, one table of four per language, each stored in",
        "// its language's ANSI code page (written by gen_messagetables.py).",
        '#include "locator/messagetables.h"',
        "",
        "namespace dk::shells {",
        "",
        "const char* const kMessageTemplates[kLanguageCount][kMessageCount] = {",
    ]
    for name, codepage, texts in TABLES:
        lines.append("    // %s, code page %s" % (name, codepage[2:]))
        lines.append("    {")
        for text in texts:
            lines.append("        " + c_literal(text.encode(codepage)) + ",")
        lines.append("    },")
    lines += ["};", "", "}  // namespace dk::shells", ""]
    with open("messagetables.cpp", "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
