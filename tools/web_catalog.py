#!/usr/bin/env python3
"""Compiles one language's catalog for the web page, at build time.

    web_catalog.py CATALOG.mo TAG MANIFEST CATALOG.json MANIFEST.TAG.webmanifest

CATALOG.mo is msgfmt's catalog of the language whose BCP 47 tag is TAG
("pt-BR"). CATALOG.json is the compact form the page reads
(platform/web/catalog.js): every translation by gettext's key (context,
EOT, English), the forms of a message said with a count as a list, and
the form each count from 0 to 10 takes, worked out here from the
catalog's Plural-Forms so that the page evaluates no expression.
MANIFEST.TAG.webmanifest is the page's manifest with its description in
the language and its "lang" set. The same catalog gives the same bytes.
"""
import gettext
import json
import sys

LARGEST_COUNT = 10  # the rows of a game: the largest count a message takes


def main(mo_path, tag, manifest_path, catalog_path, translated_manifest_path):
    with open(mo_path, "rb") as mo:
        translations = gettext.GNUTranslations(mo)
    texts = {}
    for key, text in translations._catalog.items():
        if isinstance(key, tuple):  # (English, form) of a message said with a count
            english, form = key
            forms = texts.setdefault(english, [])
            forms.extend([""] * (form + 1 - len(forms)))
            forms[form] = text
        elif key:  # the empty key is the header
            texts[key] = text
    catalog = {
        "language": tag,
        "plural": [translations.plural(count) for count in range(LARGEST_COUNT + 1)],
        "texts": texts,
    }
    with open(catalog_path, "w", encoding="utf-8") as out:
        json.dump(catalog, out, ensure_ascii=False, sort_keys=True, separators=(",", ":"))

    with open(manifest_path, encoding="utf-8") as source:
        manifest = json.load(source)
    manifest["lang"] = tag
    manifest["description"] = translations.gettext(manifest["description"])
    with open(translated_manifest_path, "w", encoding="utf-8") as out:
        json.dump(manifest, out, ensure_ascii=False, indent=2)
        out.write("\n")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
