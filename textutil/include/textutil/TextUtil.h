#pragma once
// Free string helpers over the class library's strings and arrays: cutting
// parts out of article markup, folding accents, stripping tags, splitting and
// joining, Roman numerals and French date phrases. Texts are Windows-1252
// bytes; comparisons are byte comparisons unless a function says otherwise.

#include "mfc/afx.h"
#include "mfc/afxcoll.h"

// Character sets of the module.
extern const CString WORD_SEPARATORS;  // " .,;-()"
extern const CString TRIM_SEPARATORS;  // " '.,:;!?[]\"<>()=+/_-"
extern const CString WORD_BOUNDARIES;  // " '.,;"
extern const char WORD_DELIMITERS[];   // " ,;.(<[]{}'&-:?!>)\t\n"

// ---- Operations used by the program ----

// The value of an attribute in the text of a tag: the text after the first
// `open` that follows attributeName, up to the next `close`. Empty when the
// name is missing, when anything but spaces stands between the name and
// `open`, or when `close` is missing. Without `open` after the name, the text
// after the name up to the first `close`.
CString GetAttributeValue(CString tagText, CString attributeName, char open, char close);

// The text between the first start marker and the next end marker (searched
// from one character after the start marker's first character); empty when
// either is missing.
CString ExtractBetween(const CString& text, const CString& start, const CString& end);

// As ExtractBetween; when both markers are found, the span from the start
// marker to the end of the end marker is removed from text.
CString CutBetween(CString& text, const CString& start, const CString& end);

// Sizes bytes to the text's length + 1, copies the text and leaves a NUL in
// the last element. Returns the array's size.
int StringToByteArray(CByteArray& bytes, LPCSTR text);

// Folds accented letters to plain ASCII (Œ -> "oe", é -> "e", ß -> "ss"...),
// drops '~', then lower-cases A to Z. TRUE when anything was folded or
// dropped.
BOOL FoldAccents(CString& text);

// Removes every tag except those whose text after '<' begins with name or
// with "/" followed by name. The first '<' always opens a removed tag; the
// text before it stays.
void StripTagsExcept(CString& text, const CString& name);

// ---- Further operations of the module ----

// Adds the pieces of text between single spaces (consecutive spaces give
// empty pieces, the last piece is added too) and empties text.
void SplitAtSpaces(CString& text, CStringArray& words);
// For every occurrence of start, adds the non-empty text up to the next end.
void CollectBetween(const CString& text, const CString& start, const CString& end, CStringArray& out);
// Repeatedly removes an opening tag beginning with openPrefix (up to its '>')
// and the next closeTag after it; an opening tag without '>' ends the work.
void RemoveTagPairs(CString& text, const CString& openPrefix, const CString& closeTag);
// Ordering of two ints for qsort: negative, 0 or positive (their difference
// when it fits in an int).
int CompareInts(const int* a, const int* b);
// A new zeroed block of the array's size (at least one byte) holding a copy
// of its bytes; release it with free(). Null when memory runs out.
void* ByteArrayToBuffer(CByteArray& bytes);
// Adds the tokens of text separated by any run of the delimiter characters.
void Tokenize(CStringArray& out, const CString& text, LPCSTR delimiters);
// Appends every element followed by suffix.
void JoinWithSuffix(CStringArray& in, CString& out, LPCSTR suffix);
// Adds each character's code (0-255) minus 1 as a word.
void StringToWordArray(CWordArray& out, const CString& text);
// Appends each word plus 1 as a character (low byte; a NUL is skipped).
void WordArrayToString(CWordArray& in, CString& out);
// Splits text at "/" into groups and each group at "|" into a new
// CStringArray (allocated with new; the caller deletes them) added to
// nested. Every separator ends a piece; a trailing piece without its
// separator counts when not empty.
void ParseNestedList(CPtrArray& nested, const CString& text);
// Appends each element followed by "|", each group followed by "/".
void JoinNestedList(CPtrArray& nested, CString& out);
// Adds atoi of each "|"-separated token.
void ParseUIntList(CUIntArray& out, const CString& text);
// Appends "%d|" for each value.
void UIntListToString(CUIntArray& in, CString& out);
// TRUE when the first occurrence of word has the text's start or a character
// of WORD_BOUNDARIES before it and the text's end or such a character after it.
BOOL ContainsWholeWord(const CString& text, const CString& word);
// Compares a four-character code with a pattern where '?' stands for any
// character in the second and third places ('?' second matches the rest).
BOOL MatchCode(const CString& pattern, const CString& code);
// Adds the tokens of text at WORD_DELIMITERS.
void SplitWords(CString text, CStringArray& out);
// Adds the tokens of text at the given delimiters.
void SplitByDelimiters(CString text, CStringArray& out, CString delimiters);
// The value of a Roman numeral of I, V and X. FALSE at any other character,
// leaving the value read so far.
BOOL RomanValue(CString text, int* value);
// Replaces every whole-word Roman numeral (other than I) and "Ier" by its
// value in three digits, joined to the text before it. TRUE when any word
// qualified.
BOOL MarkRomanNumerals(CString& text);
// Adds every run of two or more consecutive words (except all of them) and
// every single word of text, longer runs first, single words by position.
void WordCombinations(const CString& text, CStringArray& out);
// Reads name= value lists: tokens ending with '=' (followed by more text)
// are names, every other token goes to others as "name|token".
void SplitAssignments(CString& text, CStringArray& names, CStringArray& others);
// Compares a and b without the characters of WORD_SEPARATORS, accents
// folded; whole = 1 compares them entirely, otherwise a with the start of b.
int CompareFolded(LPCSTR a, LPCSTR b, int whole);
// text without leading and trailing characters of TRIM_SEPARATORS.
CString TrimSeparators(const CString& text);
// As TrimSeparators, after skipping an elided article ("l'", "d'") of a text
// longer than 2 characters; "I'm" is kept whole.
CString TrimSeparatorsAfterElision(const CString& text);
// The string resource id, formatted by ApplyResourceFormat.
CString LoadFormattedString(UINT id);
// A loaded string of the form "<format>",<number> becomes the format applied
// to the number; any other string is returned as it is. A format with
// anything but one integer conversion ("%d", "%5.3x"...) and "%%" is not
// applied.
CString ApplyResourceFormat(const CString& loaded);
// Removes tags (nesting counted) and replaces entities by plain text.
void MarkupToPlain(CString& text);
// A key for comparing headings: markup removed, separators, apostrophes and
// slashes dropped, accents folded.
void MarkupToSearchKey(CString& text);
// Removes every opening and closing tag whose name (compared in upper case)
// is in names and is followed by a space, '>' or '='.
void StripNamedTags(CString& text, const CStringArray& names);
// Cuts text at its last space while it is longer than maxLength; appends
// "..." when anything was cut. Returns 1 when cut, else 0.
int TruncateAtWord(CString& text, int maxLength);
// Removes every tag, nesting counted.
void StripTags(CString& text);
// Removes the characters 0x85, tab, line feed and carriage return.
void RemoveLineControls(CString& text);
// Lower-cases tagText; when it contains "href", the text between its first
// two double quotes.
CString GetHrefValue(CString& tagText);
// When the lower-cased markup contains "href", the text between its first
// '>' and the following "</a>".
CString GetLinkText(CString linkMarkup);
// Field reader with process-wide state. Null arguments reset it; the first
// call after a reset takes *text. Each call gives the next field up to
// separator; a field beginning with a double quote (separator not '"') runs
// to the next double quote not preceded by a backslash: the field is the
// text between the quotes, and what follows the closing quote up to the next
// separator is passed over. A text ending with a separator ends with an
// empty field; an empty text has none. FALSE when no field is left.
BOOL NextField(const CString* text, CString* field, char separator);
// Resets NextField and adds every field of text.
void SplitFields(CString text, CStringArray& out, char separator);

// Reads a French date phrase ("fin du XVe siècle", "premier quart du XXe
// siècle", "IIIe millénaire &avJC;", "1515") into a year range. -1 when no
// date is found, else 1.
int ParseDateRange(CString phrase, int* firstYear, int* lastYear);
// Reads a first and an optional second date: numbers (',' as decimal point,
// "M" after a number for millions) or Roman centuries ("&avJC;" after a
// date makes it a year before Christ). Fills the range they cover: firstDate
// is where the first date begins, lastDate where the last one ends. 1 for
// one date, 2 for two, -1 for none.
int ParseDateRange(CString phrase, double* firstDate, double* lastDate);
// Cuts phrase into its texts and numbers in order (a number starts with a
// character of "0123456789IVX"); sets isNumber[i] for each part.
void SplitAtNumbers(const CString& phrase, CStringArray& parts, CByteArray& isNumber);
// The first and last year of century n (1 to 100); before Christ from
// 1 - n*100 to 100 - n*100. FALSE for n out of range.
BOOL CenturyToYears(int n, BOOL beforeChrist, int* firstYear, int* lastYear);
