// The page's side of the catalog (catalog.cpp), an Emscripten JavaScript
// library: reads the catalog the page loaded before the game started
// (Module.catalog, in index.html; none for English), in the compact form
// tools/web_catalog.py compiles from a language's .po file:
//   {"language": "fr", "plural": [form for the count 0, 1, ...],
//    "texts": {"context\u0004English": "text" or ["form 0", "form 1", ...]}}
// Each text is written as UTF-8 into the buffer the game hands over.
(typeof addToLibrary === 'function' ? addToLibrary : function (entries) {
  mergeInto(LibraryManager.library, entries);
})({
  // The catalog's language into buffer; 0 when there is no catalog.
  zorvik_catalog_language: function (buffer, room) {
    var catalog = Module['catalog'];
    if (!catalog || typeof catalog['language'] !== 'string') {
      return 0;
    }
    return stringToUTF8(catalog['language'], buffer, room);
  },
  // The text of key at count into buffer, with its length; -1 when the
  // catalog holds none, or it does not fit.
  zorvik_catalog_text: function (key, count, buffer, room) {
    var catalog = Module['catalog'];
    if (!catalog || !catalog['texts']) {
      return -1;
    }
    var text = catalog['texts'][UTF8ToString(key)];
    if (Array.isArray(text)) {
      var plural = catalog['plural'] || [];
      text = text[plural[Math.min(count, plural.length - 1)]];
    }
    if (typeof text !== 'string' || lengthBytesUTF8(text) + 1 > room) {
      return -1;
    }
    return stringToUTF8(text, buffer, room);
  },
});
