// LeakSanitizer's suppressions for the programs that load the SVG module in
// sanitizer builds (the converter, the SVG fuzz target), built into each so
// that every run of it (the tests, scripts/fuzz.sh, a finding replayed by
// hand) has them.
// Each names where, in a library librsvg brings, memory is allocated that
// LeakSanitizer takes for leaked; our code calls none of these libraries
// itself, so nothing of ours matches them.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

// The list of suppressions used would follow every run's own messages on
// standard error, which tests read line by line.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    // libxml2 hands each entity declared in the document's DTD the raw text
    // of its value (xmlEntity::orig); librsvg keeps the entities in a table of
    // its own and frees them with xmlFreeNode, which leaves that text: a leak
    // per declared entity, as large as its value, each time a document is
    // parsed (a few hundred bytes for the seed of three entities).
    return "leak:xmlParseEntityValue\n"
           // fontconfig, which draws text for librsvg (through Pango), keeps
           // each pattern's elements at an offset from the pattern rather than
           // behind a pointer, so those Pango caches look unreferenced. Its
           // internal functions have no names in the installed library and no
           // frame pointers, so the sanitizer's fast unwinding records just one
           // unnamed frame inside it: the library is the narrowest name there is.
           "leak:libfontconfig.so.1\n";
}
