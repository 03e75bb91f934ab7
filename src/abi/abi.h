/* The C interface through which the Rust adapter runs an expansion of the core.
 *
 * One call per expansion: the macro's kind and its two token streams go in as
 * flat byte buffers, one result comes out. Nothing thrown inside the core
 * crosses this interface; every failure, including running out of memory,
 * arrives as a failed result with its message.
 *
 * Ownership: the input buffers are borrowed for the duration of the call. The
 * result's bytes belong to the core until the caller hands the result, exactly
 * once, to `velmora_result_free`.
 *
 * Buffer layout. A buffer is a sequence of records, one per entry of a flat
 * token stream (tokens/token.h), and nothing else. Integers are little-endian;
 * `span` fields are span handles, 0 meaning the call site of the expansion.
 * Every record starts with a tag byte and a flags byte:
 *
 *   tag  record        flags                       then
 *   0    identifier    bit 0: raw (written r#)     u32 span, u32 len, len bytes
 *                                                  of UTF-8 (the name without r#)
 *   1    punctuation   bit 0: joint spacing        u32 span, u8 ASCII character
 *   2    literal       0                           u32 span, u32 len, len bytes of
 *                                                  UTF-8 (the literal as written,
 *                                                  suffix included)
 *   3    group open    delimiter: 0 ( ), 1 { },    u32 open span, u32 close span,
 *                      2 [ ], 3 invisible          u32 whole span
 *   4    group close   0                           nothing
 *   5    input group   bit 0: respanned            u32 open span
 *   6    input token   0                           u32 span
 *   7    source text   0                           u32 len, len bytes of UTF-8
 *                                                  (Rust source)
 *   8    text run      0                           nothing
 *
 * Group open and group close records pair up like brackets around the records
 * of the group's contents. An input group record appears only in results: it
 * stands for the whole input group (delimiters and contents) whose open span
 * has that handle, unchanged, so that the adapter hands back the compiler's
 * own group instead of rebuilding it token by token. Respanned, it stands for
 * that group with its contents unchanged but all three spans the group's
 * whole span, as when a group is rebuilt around the input's own tokens; the
 * adapter hands back the compiler's group with its span set to its whole
 * span.
 *
 * Source text and text run records appear only in results, and let the
 * compiler parse what the macros write themselves in one go instead of
 * being handed it token by token. A result holds at most one source text
 * record, and then as its first record: a sequence of parenthesized groups
 * in Rust source, one per run, each holding a run of whole token trees of
 * the result that all carry the call-site span (delimiters included), none
 * of them an invisible group. Each text run record stands, in order, for the
 * contents of the next of those groups, with the call-site span: parsed as
 * the compiler parses source, they are the very tokens of the run, spacing
 * included. The core leaves a token out of the text, and writes its record,
 * where source could not say it so: a joint punctuation that is not followed
 * by one in the run (but for the `'` of a lifetime), a `/` joint with a `/`
 * or `*` (a comment), a `#` joint with a `#` (reserved in edition 2024), a
 * lone `'`, a raw identifier, a literal with a suffix or one that begins with
 * `-`.
 *
 * Identifier and literal records carry every identifier and literal the
 * compiler hands over, including some that no macro can make with
 * `Ident::new` or by parsing a `Literal`: `$crate` (the crate of a
 * `macro_rules!` definition, written by its expansion), and the tokens that
 * an IDE's proc-macro server hands over while the user types, which rustc's
 * lexer never makes (literals such as `0x`, `1e` or `'ab'`, identifiers such
 * as `r#crate` or `r#_`). An input token record appears only in results: it
 * stands for the input identifier, punctuation or literal record whose span
 * has that handle, unchanged, and the adapter hands back the compiler's own
 * token. Results use it for every input token that comes back unchanged, the
 * only way back for those that no macro can make, so the adapter can make
 * every identifier and literal record of a result.
 *
 * Literal records carry no kind: the core classifies a literal from its text
 * on the way in, so the adapter needs no knowledge of literal syntax.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define VELMORA_ABI_EXPORT __attribute__((visibility("default")))
#else
#define VELMORA_ABI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Macro kinds, in the order of the registration table. */
enum {
  VELMORA_MACRO_CONTRACTTYPE = 0,
  VELMORA_MACRO_DERIVE_CONTRACT_TYPE = 1,
  VELMORA_MACRO_CONTRACTIMPL = 2
};

enum {
  VELMORA_TAG_IDENT = 0,
  VELMORA_TAG_PUNCT = 1,
  VELMORA_TAG_LITERAL = 2,
  VELMORA_TAG_GROUP_OPEN = 3,
  VELMORA_TAG_GROUP_CLOSE = 4,
  VELMORA_TAG_INPUT_GROUP = 5,
  VELMORA_TAG_INPUT_TOKEN = 6,
  VELMORA_TAG_SOURCE_TEXT = 7,
  VELMORA_TAG_TEXT_RUN = 8
};

enum { VELMORA_FLAG_RAW = 1, VELMORA_FLAG_JOINT = 1, VELMORA_FLAG_RESPANNED = 1 };

/* The delimiter byte of a group open record. */
enum {
  VELMORA_DELIMITER_PARENTHESIS = 0,
  VELMORA_DELIMITER_BRACE = 1,
  VELMORA_DELIMITER_BRACKET = 2,
  VELMORA_DELIMITER_NONE = 3
};

/* `failed` 0: `data` holds the encoded output stream. `failed` 1: `data` holds
 * the failure message in UTF-8 (no terminating NUL). `owner` is the core's
 * bookkeeping; the caller leaves it alone. */
typedef struct VelmoraResult {
  uint32_t failed;
  const uint8_t* data;
  size_t len;
  void* owner;
} VelmoraResult;

/* Runs the macro `kind` on the attribute stream (ignored by the derive) and
 * the item stream. A buffer pointer may be NULL when its length is 0. */
VELMORA_ABI_EXPORT VelmoraResult velmora_expand(uint32_t kind, const uint8_t* attr, size_t attr_len,
                                                const uint8_t* item, size_t item_len);

/* Releases a result of `velmora_expand`. */
VELMORA_ABI_EXPORT void velmora_result_free(VelmoraResult result);

#ifdef __cplusplus
}
#endif
