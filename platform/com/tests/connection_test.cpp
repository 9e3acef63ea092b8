#include "com/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/comptr.h"
#include "test_util.h"

namespace {

using qv::com::ComPtr;
using qv::com::test::Bstr;
using qv::com::test::Counted;
using qv::com::test::Text;

// The event interface of a movie control: event 150 carries a command and
// its argument.
QV_DEFINE_GUID(DIID_MovieEvents, 0xD27CDB6D, 0xAE6D, 0x11CF, 0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00);
QV_DEFINE_GUID(IID_OtherEvents, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

// An event source with one connection point.
class Movie final : public IUnknown {
 public:
  Movie() : container_(this), point_(this, &container_, DIID_MovieEvents) { container_.Add(&point_); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IConnectionPointContainer)) return container_.QueryInterface(riid, ppv);
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  HRESULT FSCommand(const char16_t* command, const char16_t* args) {
    VARIANT v[2];
    VariantInit(&v[0]);
    VariantInit(&v[1]);
    v[0].vt = v[1].vt = VT_BSTR;
    v[0].bstrVal = Bstr(command);
    v[1].bstrVal = Bstr(args);
    HRESULT hr = point_.FireEvent(150, v);
    VariantClear(&v[0]);
    VariantClear(&v[1]);
    return hr;
  }
  qv::com::ConnectionPoint& point() { return point_; }

  ULONG refs = 1;

 private:
  qv::com::ConnectionPointContainer container_;
  qv::com::ConnectionPoint point_;
};

struct Received {
  DISPID id;
  std::u16string command;
  std::u16string args;
};

ComPtr<IDispatch> MakeSink(std::vector<Received>* log) {
  ComPtr<IDispatch> sink;
  qv::com::EventSink::Create(
      DIID_MovieEvents,
      [log](DISPID id, qv::com::DispatchCall& call) {
        if (call.Count() != 2) return DISP_E_BADPARAMCOUNT;
        VARIANT a, b;
        VariantInit(&a);
        VariantInit(&b);
        HRESULT hr = call.Coerce(0, VT_BSTR, &a);
        if (SUCCEEDED(hr)) hr = call.Coerce(1, VT_BSTR, &b);
        if (SUCCEEDED(hr)) log->push_back({id, Text(a.bstrVal), Text(b.bstrVal)});
        VariantClear(&a);
        VariantClear(&b);
        return hr;
      },
      sink.put());
  return sink;
}

TEST(Connection, SinkReceivesEvents) {
  Movie movie;
  std::vector<Received> log;
  ComPtr<IDispatch> sink = MakeSink(&log);
  DWORD cookie = 0;
  ASSERT_EQ(qv::com::Advise(&movie, sink.get(), DIID_MovieEvents, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(movie.point().SinkCount(), 1u);

  EXPECT_EQ(movie.FSCommand(u"clic", u"12"), S_OK);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].id, 150);
  EXPECT_EQ(log[0].command, u"clic");
  EXPECT_EQ(log[0].args, u"12");

  ASSERT_EQ(qv::com::Unadvise(&movie, DIID_MovieEvents, cookie), S_OK);
  EXPECT_EQ(movie.FSCommand(u"menu", u"3"), S_OK);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(qv::com::Unadvise(&movie, DIID_MovieEvents, cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(movie.refs, 1u);
}

TEST(Connection, ReferencesFollowTheConnection) {
  Movie movie;
  std::vector<Received> log;
  ComPtr<IDispatch> sink = MakeSink(&log);
  DWORD cookie = 0;
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(movie.QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID_MovieEvents, point.put()), S_OK);
  EXPECT_EQ(movie.refs, 3u);  // the container and the point count on the movie
  ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);

  IEnumConnections* connections = nullptr;
  ASSERT_EQ(point->EnumConnections(&connections), S_OK);
  CONNECTDATA data[2];
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(data[0].dwCookie, cookie);
  data[0].pUnk->Release();
  connections->Release();

  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, DIID_MovieEvents));
  ComPtr<IConnectionPointContainer> back;
  EXPECT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
  EXPECT_EQ(back.get(), container.get());

  IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(&movie);
  EXPECT_EQ(container->FindConnectionPoint(IID_OtherEvents, &other), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(other, nullptr);

  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* first = nullptr;
  EXPECT_EQ(points->Next(1, &first, nullptr), S_OK);
  EXPECT_EQ(first, point.get());
  first->Release();
  points->Release();

  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  back.reset();
  point.reset();
  container.reset();
  EXPECT_EQ(movie.refs, 1u);
}

TEST(Connection, SinkWithoutTheInterfaceIsRefused) {
  Movie movie;
  int alive = 0;
  auto* plain = new Counted(&alive);
  DWORD cookie = 7;
  EXPECT_EQ(qv::com::Advise(&movie, plain, DIID_MovieEvents, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  plain->Release();
  EXPECT_EQ(alive, 0);
}

TEST(Connection, SinkMayUnadviseWhileCalled) {
  Movie movie;
  DWORD cookie = 0;
  int calls = 0;
  ComPtr<IDispatch> sink;
  qv::com::EventSink::Create(
      DIID_MovieEvents,
      [&](DISPID, qv::com::DispatchCall&) {
        ++calls;
        return movie.point().Unadvise(cookie);
      },
      sink.put());
  ASSERT_EQ(movie.point().Advise(sink.get(), &cookie), S_OK);
  EXPECT_EQ(movie.FSCommand(u"aide", u"5"), S_OK);
  EXPECT_EQ(movie.FSCommand(u"aide", u"5"), S_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(movie.point().SinkCount(), 0u);
}

TEST(Connection, ReleasingTheSourceReleasesTheSinks) {
  std::vector<Received> log;
  ComPtr<IDispatch> sink = MakeSink(&log);
  {
    Movie movie;
    DWORD cookie = 0;
    ASSERT_EQ(movie.point().Advise(sink.get(), &cookie), S_OK);
  }
  // Only our own reference is left.
  EXPECT_EQ(sink->AddRef(), 2u);
  sink->Release();
}

}  // namespace
