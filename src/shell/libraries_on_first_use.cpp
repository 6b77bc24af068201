// The window program loads the cryptography and font libraries when it first calls them, not at start: the
// cryptography library is large, its loading touches 1.4 MB, and a start that shows no secure page never calls it; the
// font libraries bring four more with them, and a process that draws no text never calls them. Each function of these
// libraries that the engine calls is defined here as a jump through an entry of its library's table. At first the
// entry leads to the binder, which loads the library, fills every entry of its table and goes on into the function
// called. The program is linked with --as-needed, so it no longer names the libraries among those to load at start; a
// function missing below is taken from its library as before, which then loads at start again (a test looks out for
// that).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "platform/kernel/dynamic_library.h"

#ifndef __x86_64__
#error "the jumps below are written for x86-64"
#endif

namespace {

/// One function of a library, laid out as the tables below lay it out.
struct LibraryFunction {
  const char* name;
  void* address;
};

}  // namespace

extern "C" {
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_crypto_functions[];
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_crypto_functions_end[];
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_fontconfig_functions[];
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_fontconfig_functions_end[];
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_freetype_functions[];
[[gnu::visibility("hidden")]] extern LibraryFunction torvi_freetype_functions_end[];
}

namespace {

/// A library loaded at the first call of any of its functions, and the table of them.
struct Library {
  const char* file;
  LibraryFunction* functions;
  LibraryFunction* functions_end;
  std::once_flag bound{};
};

Library libraries[] = {
    {TORVI_CRYPTO_LIBRARY, torvi_crypto_functions, torvi_crypto_functions_end},
    {TORVI_FONTCONFIG_LIBRARY, torvi_fontconfig_functions, torvi_fontconfig_functions_end},
    {TORVI_FREETYPE_LIBRARY, torvi_freetype_functions, torvi_freetype_functions_end},
};

/// Loads the library and fills its whole table.
void Bind(const Library& library) {
  // Kept for the program's life: the library cannot be unloaded anyway.
  auto* loaded = new torvi::platform::DynamicLibrary;
  if (!torvi::IsOk(loaded->LoadFromHost(library.file))) {
    std::fprintf(stderr, "Torvi9: the library %s cannot be loaded\n", library.file);
    std::abort();
  }
  for (LibraryFunction* entry = library.functions; entry != library.functions_end; ++entry) {
    void* address = loaded->GetSymbol(entry->name);
    if (!address) {
      std::fprintf(stderr, "Torvi9: %s has no function %s\n", library.file, entry->name);
      std::abort();
    }
    std::atomic_ref(entry->address).store(address, std::memory_order_release);
  }
}

}  // namespace

/// Loads the library of `function` once; gives the address of `function`.
extern "C" [[gnu::visibility("hidden")]] void* TorviBindLibraryFunction(LibraryFunction* function) {
  const std::less<const LibraryFunction*> before;
  for (Library& library : libraries) {
    if (before(function, library.functions) || !before(function, library.functions_end)) continue;
    std::call_once(library.bound, Bind, std::cref(library));
    return function->address;
  }
  std::abort();  // Only the jumps below come here, each with an entry of a table.
}

// The binder keeps every register that may carry an argument (with %al, the count of vector registers that a
// variadic call uses) and jumps on into the function with them as they came. Its frame and the jumps are described
// for the unwinder, so that a debugger or a crash report walks from inside the library's loading out to the caller.
__asm__(R"(
  .irp table, crypto, fontconfig, freetype
  .pushsection .data.torvi_\table\()_functions, "aw", @progbits
  .balign 8
  .globl torvi_\table\()_functions
  .hidden torvi_\table\()_functions
torvi_\table\()_functions:
  .popsection
  .endr

  .pushsection .text.torvi_library_bind, "ax", @progbits
  .type torvi_library_bind, @function
torvi_library_bind:
  .cfi_startproc
  pushq %rdi
  .cfi_adjust_cfa_offset 8
  pushq %rsi
  .cfi_adjust_cfa_offset 8
  pushq %rdx
  .cfi_adjust_cfa_offset 8
  pushq %rcx
  .cfi_adjust_cfa_offset 8
  pushq %r8
  .cfi_adjust_cfa_offset 8
  pushq %r9
  .cfi_adjust_cfa_offset 8
  pushq %rax
  .cfi_adjust_cfa_offset 8
  subq $128, %rsp
  .cfi_adjust_cfa_offset 128
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  movq %r11, %rdi
  call TorviBindLibraryFunction
  movq %rax, %r11
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  addq $128, %rsp
  .cfi_adjust_cfa_offset -128
  popq %rax
  .cfi_adjust_cfa_offset -8
  popq %r9
  .cfi_adjust_cfa_offset -8
  popq %r8
  .cfi_adjust_cfa_offset -8
  popq %rcx
  .cfi_adjust_cfa_offset -8
  popq %rdx
  .cfi_adjust_cfa_offset -8
  popq %rsi
  .cfi_adjust_cfa_offset -8
  popq %rdi
  .cfi_adjust_cfa_offset -8
  jmp *%r11
  .cfi_endproc
  .size torvi_library_bind, .-torvi_library_bind
  .popsection

  .macro library_function table, name
  .pushsection .rodata.torvi_library_names, "a", @progbits
.Lname_\name:
  .asciz "\name"
  .popsection
  .pushsection .data.torvi_\table\()_functions, "aw", @progbits
.Lentry_\name:
  .quad .Lname_\name
  .quad .Lbind_\name
  .popsection
  .pushsection .text.torvi_\table\()_\name, "ax", @progbits
  .globl \name
  .hidden \name
  .type \name, @function
\name:
  .cfi_startproc
  jmp *.Lentry_\name+8(%rip)
.Lbind_\name:
  leaq .Lentry_\name(%rip), %r11
  jmp torvi_library_bind
  .cfi_endproc
  .size \name, .-\name
  .popsection
  .endm
)");

#define CRYPTO_FUNCTION(name) __asm__("library_function crypto, " #name);
#define FONTCONFIG_FUNCTION(name) __asm__("library_function fontconfig, " #name);
#define FREETYPE_FUNCTION(name) __asm__("library_function freetype, " #name);

// Every function of the libraries that the engine calls.
CRYPTO_FUNCTION(ASN1_IA5STRING_free)
CRYPTO_FUNCTION(ASN1_INTEGER_get)
CRYPTO_FUNCTION(ASN1_OCTET_STRING_free)
CRYPTO_FUNCTION(ASN1_OCTET_STRING_set)
CRYPTO_FUNCTION(ASN1_STRING_get0_data)
CRYPTO_FUNCTION(ASN1_STRING_length)
CRYPTO_FUNCTION(ASN1_STRING_to_UTF8)
CRYPTO_FUNCTION(ASN1_STRING_type)
CRYPTO_FUNCTION(ASN1_TIME_to_tm)
CRYPTO_FUNCTION(AUTHORITY_INFO_ACCESS_free)
CRYPTO_FUNCTION(BIO_ctrl)
CRYPTO_FUNCTION(BIO_free)
CRYPTO_FUNCTION(BIO_new)
CRYPTO_FUNCTION(BIO_new_mem_buf)
CRYPTO_FUNCTION(BIO_s_mem)
CRYPTO_FUNCTION(BN_bin2bn)
CRYPTO_FUNCTION(BN_bn2bin)
CRYPTO_FUNCTION(BN_free)
CRYPTO_FUNCTION(BN_num_bits)
CRYPTO_FUNCTION(CRYPTO_clear_free)
CRYPTO_FUNCTION(CRYPTO_free)
CRYPTO_FUNCTION(CRYPTO_memcmp)
CRYPTO_FUNCTION(ERR_clear_error)
CRYPTO_FUNCTION(ERR_get_error)
CRYPTO_FUNCTION(EVP_BytesToKey)
CRYPTO_FUNCTION(EVP_CIPHER_CTX_ctrl)
CRYPTO_FUNCTION(EVP_CIPHER_CTX_free)
CRYPTO_FUNCTION(EVP_CIPHER_CTX_new)
CRYPTO_FUNCTION(EVP_CIPHER_CTX_set_padding)
CRYPTO_FUNCTION(EVP_CIPHER_fetch)
CRYPTO_FUNCTION(EVP_CIPHER_free)
CRYPTO_FUNCTION(EVP_CIPHER_get_block_size)
CRYPTO_FUNCTION(EVP_CIPHER_get_iv_length)
CRYPTO_FUNCTION(EVP_CIPHER_get_key_length)
CRYPTO_FUNCTION(EVP_CIPHER_get_mode)
CRYPTO_FUNCTION(EVP_CipherFinal_ex)
CRYPTO_FUNCTION(EVP_CipherInit_ex)
CRYPTO_FUNCTION(EVP_CipherUpdate)
CRYPTO_FUNCTION(EVP_DecryptFinal_ex)
CRYPTO_FUNCTION(EVP_DecryptUpdate)
CRYPTO_FUNCTION(EVP_Digest)
CRYPTO_FUNCTION(EVP_DigestFinal_ex)
CRYPTO_FUNCTION(EVP_DigestInit_ex)
CRYPTO_FUNCTION(EVP_DigestUpdate)
CRYPTO_FUNCTION(EVP_EncryptFinal_ex)
CRYPTO_FUNCTION(EVP_EncryptUpdate)
CRYPTO_FUNCTION(EVP_MAC_CTX_dup)
CRYPTO_FUNCTION(EVP_MAC_CTX_free)
CRYPTO_FUNCTION(EVP_MAC_CTX_new)
CRYPTO_FUNCTION(EVP_MAC_fetch)
CRYPTO_FUNCTION(EVP_MAC_final)
CRYPTO_FUNCTION(EVP_MAC_free)
CRYPTO_FUNCTION(EVP_MAC_init)
CRYPTO_FUNCTION(EVP_MAC_update)
CRYPTO_FUNCTION(EVP_MD_CTX_copy_ex)
CRYPTO_FUNCTION(EVP_MD_CTX_free)
CRYPTO_FUNCTION(EVP_MD_CTX_new)
CRYPTO_FUNCTION(EVP_MD_get0_name)
CRYPTO_FUNCTION(EVP_MD_get_size)
CRYPTO_FUNCTION(EVP_MD_get_type)
CRYPTO_FUNCTION(EVP_PKEY_CTX_free)
CRYPTO_FUNCTION(EVP_PKEY_CTX_new)
CRYPTO_FUNCTION(EVP_PKEY_CTX_new_from_name)
CRYPTO_FUNCTION(EVP_PKEY_CTX_new_from_pkey)
CRYPTO_FUNCTION(EVP_PKEY_CTX_set_rsa_padding)
CRYPTO_FUNCTION(EVP_PKEY_derive)
CRYPTO_FUNCTION(EVP_PKEY_derive_init)
CRYPTO_FUNCTION(EVP_PKEY_derive_set_peer)
CRYPTO_FUNCTION(EVP_PKEY_encrypt)
CRYPTO_FUNCTION(EVP_PKEY_encrypt_init)
CRYPTO_FUNCTION(EVP_PKEY_eq)
CRYPTO_FUNCTION(EVP_PKEY_free)
CRYPTO_FUNCTION(EVP_PKEY_fromdata)
CRYPTO_FUNCTION(EVP_PKEY_fromdata_init)
CRYPTO_FUNCTION(EVP_PKEY_get_base_id)
CRYPTO_FUNCTION(EVP_PKEY_get_bits)
CRYPTO_FUNCTION(EVP_PKEY_get_bn_param)
CRYPTO_FUNCTION(EVP_PKEY_get_size)
CRYPTO_FUNCTION(EVP_PKEY_keygen)
CRYPTO_FUNCTION(EVP_PKEY_keygen_init)
CRYPTO_FUNCTION(EVP_PKEY_sign)
CRYPTO_FUNCTION(EVP_PKEY_sign_init)
CRYPTO_FUNCTION(EVP_PKEY_up_ref)
CRYPTO_FUNCTION(EVP_PKEY_verify)
CRYPTO_FUNCTION(EVP_PKEY_verify_init)
CRYPTO_FUNCTION(EVP_PKEY_verify_recover)
CRYPTO_FUNCTION(EVP_PKEY_verify_recover_init)
CRYPTO_FUNCTION(EVP_aes_256_gcm)
CRYPTO_FUNCTION(EVP_des_ede3_cbc)
CRYPTO_FUNCTION(EVP_md5)
CRYPTO_FUNCTION(EVP_sha1)
CRYPTO_FUNCTION(EVP_sha256)
CRYPTO_FUNCTION(GENERAL_NAMES_free)
CRYPTO_FUNCTION(HMAC)
CRYPTO_FUNCTION(OBJ_find_sigid_algs)
CRYPTO_FUNCTION(OBJ_nid2obj)
CRYPTO_FUNCTION(OBJ_obj2nid)
CRYPTO_FUNCTION(OBJ_obj2txt)
CRYPTO_FUNCTION(OCSP_BASICRESP_free)
CRYPTO_FUNCTION(OCSP_CERTID_free)
CRYPTO_FUNCTION(OCSP_REQUEST_free)
CRYPTO_FUNCTION(OCSP_REQUEST_new)
CRYPTO_FUNCTION(OCSP_RESPONSE_free)
CRYPTO_FUNCTION(OCSP_basic_verify)
CRYPTO_FUNCTION(OCSP_cert_to_id)
CRYPTO_FUNCTION(OCSP_check_nonce)
CRYPTO_FUNCTION(OCSP_check_validity)
CRYPTO_FUNCTION(OCSP_request_add0_id)
CRYPTO_FUNCTION(OCSP_request_add1_nonce)
CRYPTO_FUNCTION(OCSP_resp_find_status)
CRYPTO_FUNCTION(OCSP_response_get1_basic)
CRYPTO_FUNCTION(OCSP_response_status)
CRYPTO_FUNCTION(OPENSSL_sk_free)
CRYPTO_FUNCTION(OPENSSL_sk_new_null)
CRYPTO_FUNCTION(OPENSSL_sk_num)
CRYPTO_FUNCTION(OPENSSL_sk_pop_free)
CRYPTO_FUNCTION(OPENSSL_sk_push)
CRYPTO_FUNCTION(OPENSSL_sk_value)
CRYPTO_FUNCTION(OSSL_PARAM_BLD_free)
CRYPTO_FUNCTION(OSSL_PARAM_BLD_new)
CRYPTO_FUNCTION(OSSL_PARAM_BLD_push_BN)
CRYPTO_FUNCTION(OSSL_PARAM_BLD_to_param)
CRYPTO_FUNCTION(OSSL_PARAM_construct_end)
CRYPTO_FUNCTION(OSSL_PARAM_construct_utf8_string)
CRYPTO_FUNCTION(OSSL_PARAM_free)
CRYPTO_FUNCTION(OSSL_PROVIDER_load)
CRYPTO_FUNCTION(OSSL_PROVIDER_unload)
CRYPTO_FUNCTION(PEM_read_bio_X509)
CRYPTO_FUNCTION(PKCS5_PBKDF2_HMAC)
CRYPTO_FUNCTION(RAND_add)
CRYPTO_FUNCTION(RAND_bytes)
CRYPTO_FUNCTION(X509V3_EXT_print)
CRYPTO_FUNCTION(X509_ALGOR_get0)
CRYPTO_FUNCTION(X509_ALGOR_set0)
CRYPTO_FUNCTION(X509_EXTENSION_get_critical)
CRYPTO_FUNCTION(X509_EXTENSION_get_data)
CRYPTO_FUNCTION(X509_EXTENSION_get_object)
CRYPTO_FUNCTION(X509_NAME_ENTRY_get_data)
CRYPTO_FUNCTION(X509_NAME_ENTRY_get_object)
CRYPTO_FUNCTION(X509_NAME_cmp)
CRYPTO_FUNCTION(X509_NAME_entry_count)
CRYPTO_FUNCTION(X509_NAME_get_entry)
CRYPTO_FUNCTION(X509_NAME_get_index_by_NID)
CRYPTO_FUNCTION(X509_SIG_free)
CRYPTO_FUNCTION(X509_SIG_getm)
CRYPTO_FUNCTION(X509_SIG_new)
CRYPTO_FUNCTION(X509_STORE_CTX_free)
CRYPTO_FUNCTION(X509_STORE_CTX_get0_param)
CRYPTO_FUNCTION(X509_STORE_CTX_get1_chain)
CRYPTO_FUNCTION(X509_STORE_CTX_get_current_cert)
CRYPTO_FUNCTION(X509_STORE_CTX_get_error)
CRYPTO_FUNCTION(X509_STORE_CTX_get_ex_data)
CRYPTO_FUNCTION(X509_STORE_CTX_init)
CRYPTO_FUNCTION(X509_STORE_CTX_new)
CRYPTO_FUNCTION(X509_STORE_CTX_set_ex_data)
CRYPTO_FUNCTION(X509_STORE_CTX_set_purpose)
CRYPTO_FUNCTION(X509_STORE_CTX_set_verify_cb)
CRYPTO_FUNCTION(X509_STORE_add_cert)
CRYPTO_FUNCTION(X509_STORE_free)
CRYPTO_FUNCTION(X509_STORE_new)
CRYPTO_FUNCTION(X509_VERIFY_PARAM_set_time)
CRYPTO_FUNCTION(X509_check_ca)
CRYPTO_FUNCTION(X509_check_issued)
CRYPTO_FUNCTION(X509_check_private_key)
CRYPTO_FUNCTION(X509_cmp)
CRYPTO_FUNCTION(X509_digest)
CRYPTO_FUNCTION(X509_email_free)
CRYPTO_FUNCTION(X509_free)
CRYPTO_FUNCTION(X509_get0_notAfter)
CRYPTO_FUNCTION(X509_get0_notBefore)
CRYPTO_FUNCTION(X509_get0_pubkey)
CRYPTO_FUNCTION(X509_get0_serialNumber)
CRYPTO_FUNCTION(X509_get0_signature)
CRYPTO_FUNCTION(X509_get1_ocsp)
CRYPTO_FUNCTION(X509_get_ext)
CRYPTO_FUNCTION(X509_get_ext_count)
CRYPTO_FUNCTION(X509_get_ext_d2i)
CRYPTO_FUNCTION(X509_get_issuer_name)
CRYPTO_FUNCTION(X509_get_pubkey)
CRYPTO_FUNCTION(X509_get_signature_nid)
CRYPTO_FUNCTION(X509_get_subject_name)
CRYPTO_FUNCTION(X509_get_version)
CRYPTO_FUNCTION(X509_up_ref)
CRYPTO_FUNCTION(X509_verify)
CRYPTO_FUNCTION(X509_verify_cert)
CRYPTO_FUNCTION(a2i_IPADDRESS)
CRYPTO_FUNCTION(d2i_AutoPrivateKey)
CRYPTO_FUNCTION(d2i_OCSP_REQUEST)
CRYPTO_FUNCTION(d2i_OCSP_RESPONSE)
CRYPTO_FUNCTION(d2i_PUBKEY)
CRYPTO_FUNCTION(d2i_PublicKey)
CRYPTO_FUNCTION(d2i_X509)
CRYPTO_FUNCTION(i2d_OCSP_REQUEST)
CRYPTO_FUNCTION(i2d_PUBKEY)
CRYPTO_FUNCTION(i2d_PrivateKey)
CRYPTO_FUNCTION(i2d_X509)
CRYPTO_FUNCTION(i2d_X509_NAME)
CRYPTO_FUNCTION(i2d_X509_SIG)

FONTCONFIG_FUNCTION(FcCharSetFirstPage)
FONTCONFIG_FUNCTION(FcCharSetHasChar)
FONTCONFIG_FUNCTION(FcCharSetNextPage)
FONTCONFIG_FUNCTION(FcConfigAppFontAddFile)
FONTCONFIG_FUNCTION(FcConfigDestroy)
FONTCONFIG_FUNCTION(FcConfigGetConfigDirs)
FONTCONFIG_FUNCTION(FcConfigGetConfigFiles)
FONTCONFIG_FUNCTION(FcConfigGetFontDirs)
FONTCONFIG_FUNCTION(FcConfigGetFonts)
FONTCONFIG_FUNCTION(FcGetVersion)
FONTCONFIG_FUNCTION(FcInitLoadConfigAndFonts)
FONTCONFIG_FUNCTION(FcPatternGetBool)
FONTCONFIG_FUNCTION(FcPatternGetCharSet)
FONTCONFIG_FUNCTION(FcPatternGetInteger)
FONTCONFIG_FUNCTION(FcPatternGetString)
FONTCONFIG_FUNCTION(FcStrListDone)
FONTCONFIG_FUNCTION(FcStrListNext)
FONTCONFIG_FUNCTION(FcUtf8ToUcs4)

FREETYPE_FUNCTION(FT_Done_Face)
FREETYPE_FUNCTION(FT_Done_FreeType)
FREETYPE_FUNCTION(FT_Get_Advance)
FREETYPE_FUNCTION(FT_Get_Char_Index)
FREETYPE_FUNCTION(FT_Get_Kerning)
FREETYPE_FUNCTION(FT_Get_Sfnt_Table)
FREETYPE_FUNCTION(FT_Init_FreeType)
FREETYPE_FUNCTION(FT_Load_Glyph)
FREETYPE_FUNCTION(FT_Load_Sfnt_Table)
FREETYPE_FUNCTION(FT_New_Face)
FREETYPE_FUNCTION(FT_Outline_Decompose)
FREETYPE_FUNCTION(FT_Outline_EmboldenXY)
FREETYPE_FUNCTION(FT_Outline_Get_Bitmap)
FREETYPE_FUNCTION(FT_Outline_Get_CBox)
FREETYPE_FUNCTION(FT_Outline_Transform)
FREETYPE_FUNCTION(FT_Outline_Translate)
FREETYPE_FUNCTION(FT_Set_Pixel_Sizes)

__asm__(R"(
  .irp table, crypto, fontconfig, freetype
  .pushsection .data.torvi_\table\()_functions, "aw", @progbits
  .globl torvi_\table\()_functions_end
  .hidden torvi_\table\()_functions_end
torvi_\table\()_functions_end:
  .popsection
  .endr
)");
