// Every method of the interfaces sits in the slot the callers use: the slot
// is read from the pointer to the virtual member (in this compiler's ABI a
// virtual member's pointer holds 1 + its byte offset in the table).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVHabilleur.h"
#include "interfaces/IQVItemDescription.h"
#include "interfaces/IQVResultSet.h"
#include "interfaces/IQVSoundManager.h"
#include "interfaces/IQVViewerAutomation.h"

namespace {

// Gives the table index of a virtual member, counted from 0 with inherited methods included. With
// 8-byte pointers, a member in slot 7 lies at byte offset 56, so its pointer holds 57 and (57 - 1)
// / 8 gives 7. The member's name must not be overloaded, or M cannot be deduced.
template <class M>
int Slot(M member) {
  // A member pointer is two words here, the function word and the adjustment of this; only the
  // first is used below.
  static_assert(sizeof(M) == 2 * sizeof(uintptr_t));
  uintptr_t raw[2];
  // No cast turns a member pointer into an integer, so its bytes are copied.
  std::memcpy(raw, &member, sizeof raw);
  // A failed expectation does not stop the function, so a number is still returned and compared.
  EXPECT_EQ(raw[0] & 1, 1u) << "not a virtual member";
  return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

// Numbering starts at 7 because IDispatch, with IUnknown's three methods, takes slots 0 to 6.
// Slots missing from the list, such as 9 or 19, are checked only indirectly: a method added before
// FindById moves it to 21 and fails, but two unlisted neighbours could change places unnoticed.
TEST(Slots, ContentServer) {
  using I = IQVContentServer;
  EXPECT_EQ(Slot(&I::OpenBase), 7);
  EXPECT_EQ(Slot(&I::CloseBase), 8);
  EXPECT_EQ(Slot(&I::GetTreeChildren), 10);
  EXPECT_EQ(Slot(&I::FindByKeyword), 12);
  EXPECT_EQ(Slot(&I::GetDataElement2), 13);
  EXPECT_EQ(Slot(&I::GetBaseName), 17);
  EXPECT_EQ(Slot(&I::GetTitle), 18);
  EXPECT_EQ(Slot(&I::FindById), 20);
  EXPECT_EQ(Slot(&I::SetParamA), 25);
  EXPECT_EQ(Slot(&I::SetParamB), 26);
  EXPECT_EQ(Slot(&I::FindByIdInBase), 27);
  EXPECT_EQ(Slot(&I::GetHabOfElement), 28);
  EXPECT_EQ(Slot(&I::Shutdown), 29);
  EXPECT_EQ(Slot(&I::GetLabels), 30);
  EXPECT_EQ(Slot(&I::GetTypeId), 31);
  EXPECT_EQ(Slot(&I::AnalyseQuery), 32);
  EXPECT_EQ(Slot(&I::Search), 33);
  EXPECT_EQ(Slot(&I::SearchThematic), 34);
  EXPECT_EQ(Slot(&I::SearchFullText), 36);
  EXPECT_EQ(Slot(&I::SearchAnalysed), 38);
  EXPECT_EQ(Slot(&I::LookupText), 39);
  EXPECT_EQ(Slot(&I::LookupCount), 40);
}

TEST(Slots, ResultSetAndItemDescription) {
  EXPECT_EQ(Slot(&IQVResultSet::GetCount), 7);
  EXPECT_EQ(Slot(&IQVResultSet::Add), 8);
  EXPECT_EQ(Slot(&IQVResultSet::GetItem), 9);
  EXPECT_EQ(Slot(&IQVResultSet::Append), 14);
  EXPECT_EQ(Slot(&IQVResultSet::EndAdd), 15);
  EXPECT_EQ(Slot(&IQVResultSet::Prepare), 16);
  EXPECT_EQ(Slot(&IQVResultSet::EndMerge), 19);
  EXPECT_EQ(Slot(&IQVItemDescription::GetDefinition), 8);
}

TEST(Slots, Renderers) {
  using H = IQVHabilleur;
  EXPECT_EQ(Slot(&H::SetItemDescription), 7);
  EXPECT_EQ(Slot(&H::SetSoundManager), 8);
  EXPECT_EQ(Slot(&H::SetRegistryKey), 11);
  EXPECT_EQ(Slot(&H::CreateWindowAtl), 12);
  EXPECT_EQ(Slot(&H::ResizeWindow), 13);
  EXPECT_EQ(Slot(&H::UpdateLayout), 14);
  EXPECT_EQ(Slot(&H::LoadDocument), 15);
  EXPECT_EQ(Slot(&H::SetBrowser), 16);
  EXPECT_EQ(Slot(&H::SetTitle), 17);
  EXPECT_EQ(Slot(&H::SetContentServer), 20);
  EXPECT_EQ(Slot(&H::GetCopyText), 22);
  EXPECT_EQ(Slot(&H::GetPreferredSize), 23);
  EXPECT_EQ(Slot(&H::DrawPage), 24);
  EXPECT_EQ(Slot(&H::GetPageCount), 25);
  EXPECT_EQ(Slot(&H::RefreshOptions), 27);
  using H2 = IQVHabilleur2;
  // This interface counts from 3, straight after IUnknown's three methods, with no IDispatch in
  // between.
  EXPECT_EQ(Slot(&H2::SetState), 3);
  EXPECT_EQ(Slot(&H2::GetState), 4);
  EXPECT_EQ(Slot(&H2::SetItemId), 5);
  EXPECT_EQ(Slot(&H2::SetSkinFolder), 6);
  EXPECT_EQ(Slot(&H2::GetResourceNeeds), 7);
}

TEST(Slots, ViewerAutomationAndCallback) {
  using A = IQVViewerAutomation;
  EXPECT_EQ(Slot(&A::PopupWithIdl), 7);
  EXPECT_EQ(Slot(&A::GetDef), 8);
  EXPECT_EQ(Slot(&A::SearchFull), 9);
  EXPECT_EQ(Slot(&A::OpenBranch), 11);
  // B comes before A here, the reverse of SetParamA and SetParamB in the content server.
  EXPECT_EQ(Slot(&A::SetServerParamB), 12);
  EXPECT_EQ(Slot(&A::SetServerParamA), 13);
  EXPECT_EQ(Slot(&A::DoHypertext), 14);
  EXPECT_EQ(Slot(&A::GetThumbnail), 17);
  EXPECT_EQ(Slot(&A::OpenByType), 19);
  EXPECT_EQ(Slot(&A::SetBaseType), 22);
  // The 8 in the name is not the slot.
  EXPECT_EQ(Slot(&A::Reserved8), 24);
  using C = IQVViewerCallback;
  // Slots 3 to 8 are all listed, so any reordering among them fails.
  EXPECT_EQ(Slot(&C::ExecuteCommand), 3);
  EXPECT_EQ(Slot(&C::SetStatusText), 4);
  EXPECT_EQ(Slot(&C::NotifyText), 5);
  EXPECT_EQ(Slot(&C::SetAssociatedDocuments), 6);
  EXPECT_EQ(Slot(&C::SetLoadLegend), 7);
  EXPECT_EQ(Slot(&C::PopupContextMenu), 8);
}

}  // namespace
