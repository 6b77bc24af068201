// The window program's relative relocations are packed (DT_RELR), a tenth of their usual size. The C library's loader
// reads them only in a program that names GLIBC_ABI_DT_RELR among the versions it needs, which newer linkers add by
// themselves; an older loader then refuses the program by that name instead of running it unrelocated.
__asm__(
    ".symver torvi_relr_abi, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR\n"
    ".pushsection .data.rel.ro.torvi_relr_version, \"aw\"\n"
    ".globl torvi_relr_version\n"
    "torvi_relr_version:\n"
    ".quad torvi_relr_abi\n"
    ".popsection\n");
