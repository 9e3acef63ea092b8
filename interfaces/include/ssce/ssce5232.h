#pragma once
// The spelling engine ssce5232.dll: suggestions for a word from lexicon
// files. Callers load the library by its name ("ssce5232.dll", the shared
// library ssce5232.so of the installation) and take its six functions with
// GetProcAddress; the typedefs below are their signatures.
//
// A session holds up to kSsceMaxLexicons open lexicons and the options; its
// suggestions come from every lexicon it has open. Ids are positive; a
// closed or unknown session or lexicon id is an error (SSCE_ERR_BAD_SESSION,
// SSCE_ERR_BAD_LEXICON), never a crash. Every function is safe to call from
// any thread.
//
// Texts are Windows-1252. Before comparing, the engine folds the word and the
// entries: the control characters 1, 2, 3 and 4 stand for "/", ".", "'" and
// " " (callers mask separators that way), and each letter has a base letter
// (lower case, accents removed; "œ" "oe", "æ" "ae", "ß" "ss").
//
// Scores run from 0 to 100: 100 - ceil(10 * cost / length), where length is
// the longer of the two folded texts and cost the cheapest sum of edits
// (Damerau-Levenshtein: a character inserted, deleted or replaced, or two
// neighbours swapped, 10 each) in which two characters with the same base
// letter that differ only by case (with SSCE_OPT_IGNORE_CASE) or by accent or
// ligature (with SSCE_OPT_IGNORE_ACCENTS) cost 1 instead of 10. So 100 means
// the same text (a masked separator being its separator), and one edit in a
// word of 9 letters scores 88.

#include <cstdint>

// Options (SSCE_SetOption): all 0 when a session opens.
// Case differences cost 1 instead of 10.
#define SSCE_OPT_IGNORE_CASE 0x4000u
// Accent and ligature differences cost 1 instead of 10.
#define SSCE_OPT_IGNORE_ACCENTS 0x8000u
// Only the word's text before its first blank, apostrophe, full stop or
// slash is looked up (masked separators never split).
#define SSCE_OPT_SPLIT_WORDS 0x0200u

// Errors (negative results).
#define SSCE_ERR_BAD_SESSION (-1)   // no open session has this id
#define SSCE_ERR_BAD_LEXICON (-2)   // the session has no open lexicon with this id
#define SSCE_ERR_FILE (-3)          // the lexicon file cannot be opened or read
#define SSCE_ERR_FORMAT (-4)        // the file is not a lexicon (QVLexicon.h gives the format)
#define SSCE_ERR_BUDGET (-5)        // the lexicon is larger than the memory budget
#define SSCE_ERR_ARGUMENT (-6)      // a null pointer, a size or depth out of range, an unknown option
#define SSCE_ERR_TOO_MANY (-7)      // no more sessions or lexicons can be opened
#define SSCE_ERR_NO_MEMORY (-8)

// At most this many sessions at once, and lexicons per session.
inline constexpr int kSsceMaxSessions = 64;
inline constexpr int kSsceMaxLexicons = 8;
// Words of more bytes than this are refused (SSCE_ERR_ARGUMENT).
inline constexpr int kSsceMaxWord = 255;
// At most this many suggestions are given, whatever the room.
inline constexpr int kSsceMaxSuggestions = 32;

extern "C" {

// A new session: its id (> 0), or SSCE_ERR_TOO_MANY.
int16_t SSCE_OpenSession();
// Opens a lexicon file (a Windows path) in the session: its id (> 0).
// memoryBudget: the most bytes the lexicon may take (its file's size counts);
// 0 or less is SSCE_ERR_ARGUMENT.
int16_t SSCE_OpenLex(int16_t session, const char* fileName, int32_t memoryBudget);
// Sets one of the options above to value (0 off, anything else on): 0, or an
// error.
int32_t SSCE_SetOption(int16_t session, uint32_t option, uint32_t value);
// Suggestions for word from the session's lexicons, best first (score, then
// the entry's frequency, then its place in its lexicon): the number given
// (0 when nothing comes near), or an error.
//   depth        0 to 100: how far a suggestion may be from the word; only
//                entries scoring at least 100 - depth / 2 are given
//   buffer       receives the suggestions as NUL-terminated texts one after
//                the other, followed by an empty text; size bytes at most,
//                size >= 1. A suggestion that does not fit whole (with the
//                final empty text) ends the list.
//   scores       receives the score of each suggestion given; count >= 1
//                entries. At most count suggestions are given.
int16_t SSCE_Suggest(int16_t session, const char* word, int16_t depth, char* buffer, int32_t size, int16_t* scores,
                     int16_t count);
// Closes a lexicon of the session: 0, or an error.
int16_t SSCE_CloseLex(int16_t session, int16_t lexicon);
// Closes the session and every lexicon it still has open: 0, or an error.
int16_t SSCE_CloseSession(int16_t session);

}  // extern "C"

// The functions as GetProcAddress gives them.
typedef int16_t (*SSCE_OpenSession_t)();
typedef int16_t (*SSCE_OpenLex_t)(int16_t, const char*, int32_t);
typedef int32_t (*SSCE_SetOption_t)(int16_t, uint32_t, uint32_t);
typedef int16_t (*SSCE_Suggest_t)(int16_t, const char*, int16_t, char*, int32_t, int16_t*, int16_t);
typedef int16_t (*SSCE_CloseLex_t)(int16_t, int16_t);
typedef int16_t (*SSCE_CloseSession_t)(int16_t);
