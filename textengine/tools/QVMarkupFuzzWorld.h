#pragma once
// What every markup fuzz target needs once per process: an engine world
// without an installation (a 320x240 memory DC, the fixed-metric test face,
// catalogues made in memory) and one engine kept alive so the catalogues
// stay loaded between inputs.

#include <memory>
#include <vector>

#include "QVEngineWorld.h"
#include "textengine/CQVTextEngine.h"

namespace qv::textengine {

struct MarkupFuzzWorld {
  EngineWorld world;
  HDC dc;
  std::unique_ptr<CQVTextEngine> keeper;

  explicit MarkupFuzzWorld(const std::vector<CharEntry>& entities)
      : world(EngineWorldOptions{320, 240, true, false, entities, {{"OMS", "OMS", "Organisation mondiale"}}, ""}),
        dc(world.dc()),
        keeper(std::make_unique<CQVTextEngine>(dc, FALSE)) {}
};

}  // namespace qv::textengine
