#pragma once
// The search host of the benchmarks that run the search client: no prompt,
// no status, no spelling offer, no movie; the content server, the type ids
// and the result limit as the benchmark sets them.

#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

namespace qv::bench {

class SearchHost : public IQVSearchHost {
 public:
  // Type index i maps to firstTypeId + typeIdStep * i, as the benchmark's
  // base numbers its types.
  SearchHost(int maxResults, LONG firstTypeId, LONG typeIdStep)
      : m_nMaxResults(maxResults), m_nFirstTypeId(firstTypeId), m_nTypeIdStep(typeIdStep) {}

  IQVContentServer* GetContentServer() override { return server; }
  LONG GetTypeId(int index) override {
    return index >= 0 && index < QV_DOCTYPE_COUNT ? m_nFirstTypeId + m_nTypeIdStep * index : 0;
  }
  void SetStatusCode(UINT) override {}
  int GetMaxResults() override { return m_nMaxResults; }
  BOOL IsDebug() override { return FALSE; }
  int GetCurrentWorld() override { return 0; }
  CString CorrectSpelling(const CString& query, const CString&) override { return query; }
  BOOL IsSearchCancelled() override { return FALSE; }
  void SetSearchCancelled(BOOL) override {}
  void SetQueryText(const CString&) override {}
  void SetResultsGrouped(BOOL) override {}
  void PlayHomeMovie(const CString&) override {}
  CQVSkin* GetSkin() override { return nullptr; }

  // Not owned; null: the client runs without a server.
  IQVContentServer* server = nullptr;

 private:
  int m_nMaxResults;
  LONG m_nFirstTypeId;
  LONG m_nTypeIdStep;
};

}  // namespace qv::bench
