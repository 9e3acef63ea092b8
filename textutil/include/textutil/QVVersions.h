#pragma once
// Version texts as the family's programs write them ("8,0,22,0", "1.15"):
// shared by the viewer's Flash check and the installation tools, so both
// decide "older" the same way. Depends on nothing.

// Compares two version texts: 0 when the first is greater, 1 when the
// second is, 2 when equal, -1 when either is null. ',' counts as '.';
// fields are compared as numbers from the left; with equal leading fields
// the text that still has fields is the greater.
int CompareVersions(const char* first, const char* second);
