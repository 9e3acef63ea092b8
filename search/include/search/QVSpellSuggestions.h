#pragma once
// Spelling suggestions for one query word from the spelling engine
// ssce5232.dll (loaded by its name), against one lexicon file.

#include "mfc/CString.h"
#include "mfc/afxcoll.h"

// Appends to suggestions the corrections of word (its separators masked,
// CQVSearchClient::MaskSeparators) found in the lexicon: only the word
// itself when it is in the lexicon; otherwise five strings, the best
// suggestions first (those scoring within 10 of the best) and empty strings
// after them. Five empty strings when nothing comes near, when the lexicon
// or the engine is missing (the engine's absence is also written to the
// event log), or for a word of 200 characters or more. Suggestions of 64
// characters or more are left out. Always TRUE.
BOOL GetSpellSuggestions(const CString& lexiconPath, const CString& word, CStringArray* suggestions);
