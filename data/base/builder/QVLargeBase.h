#pragma once
// The large base of the benchmarks: the sample's documents followed by
// generated ones (titles, definitions, texts, domains, alternate titles and
// links drawn from a medical vocabulary with a skewed word frequency, so
// that common words have many hits and rare ones few). Deterministic.

#include <cstddef>

#include "QVSourceBase.h"

namespace qv::basebuild {

// Appends count generated documents (ids from 100000) to a source base whose
// types and domains are read; media are left out.
void AddGeneratedDocuments(QVSourceBase& base, size_t count);

}  // namespace qv::basebuild
