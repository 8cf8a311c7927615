// The C library loads a program whose relative relocations are packed (DT_RELR) only when the program asks for its
// GLIBC_ABI_DT_RELR version; lld 14 packs them but does not ask. A reference to that version's own symbol asks.
extern "C" const char ondel_abi_dt_relr;
__asm__(".symver ondel_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
[[gnu::used]] const void* const ondel_abi_dt_relr_ref = &ondel_abi_dt_relr;
