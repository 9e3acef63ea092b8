#include <gtest/gtest.h>

#include <string>

#include "mfc/afx.h"

namespace {

// Counts deletions of one class of exception.
int g_deleted = 0;
class CCountedException : public CException {
 public:
  ~CCountedException() override { ++g_deleted; }
};

TEST(Exceptions, MacroHandlersDeleteTheCaughtException) {
  g_deleted = 0;
  int caught = 0;
  TRY {
    throw new CCountedException;
  }
  CATCH(CFileException, e) {
    (void)e;
    ADD_FAILURE() << "wrong handler";
  }
  AND_CATCH(CException, e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
    ++caught;
  }
  END_CATCH
  EXPECT_EQ(caught, 1);
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, DeleteInsideAMacroHandlerIsSafe) {
  g_deleted = 0;
  TRY {
    throw new CCountedException;
  }
  CATCH_ALL(e) {
    e->Delete();
  }
  END_CATCH_ALL
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, ThrowLastPassesTheExceptionOn) {
  g_deleted = 0;
  CException* outer = nullptr;
  try {
    TRY {
      throw new CCountedException;
    }
    CATCH_ALL(e) {
      THROW_LAST();
    }
    END_CATCH_ALL
  } catch (CException* e) {
    outer = e;
  }
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(g_deleted, 0);
  outer->Delete();
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, EndTrySwallowsAndDeletes) {
  g_deleted = 0;
  TRY {
    throw new CCountedException;
  }
  END_TRY
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, FileExceptionsFromFunctions) {
  TRY {
    AfxThrowFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\x.txt");
  }
  CATCH(CFileException, e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e->m_strFileName, "C:\\x.txt");
    char text[100];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_NE(std::string(text).find("C:\\x.txt"), std::string::npos);
    char small[5];
    EXPECT_TRUE(e->GetErrorMessage(small, sizeof small));
    EXPECT_EQ(std::string(small).size(), 4u);
  }
  END_CATCH

  EXPECT_EQ(CFileException::OsErrorToException(ERROR_ACCESS_DENIED), CFileException::accessDenied);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_PATH_NOT_FOUND), CFileException::badPath);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_SHARING_VIOLATION), CFileException::sharingViolation);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_DISK_FULL), CFileException::diskFull);
  EXPECT_EQ(CFileException::OsErrorToException(12345), CFileException::generic);
}

TEST(Exceptions, StaticMemoryExceptionSurvivesDelete) {
  CMemoryException* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    try {
      AfxThrowMemoryException();
    } catch (CMemoryException* e) {
      if (!first) first = e;
      EXPECT_EQ(e, first);
      char text[64];
      EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
      e->Delete();  // not deleted: it is static
    }
  }
  TRY {
    AfxThrowNotSupportedException();
  }
  CATCH(CNotSupportedException, e) {
    EXPECT_FALSE(e->m_bAutoDelete);
  }
  END_CATCH
}

TEST(Exceptions, NestedBlocksAndRethrowOfANewException) {
  g_deleted = 0;
  bool outerCaught = false;
  TRY {
    TRY {
      throw new CCountedException;
    }
    CATCH_ALL(e) {
      AfxThrowUserException();
    }
    END_CATCH_ALL
  }
  CATCH(CUserException, e) {
    outerCaught = true;
  }
  END_CATCH
  EXPECT_TRUE(outerCaught);
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, ThrowOfTheCaughtExceptionPassesItOn) {
  g_deleted = 0;
  CException* outer = nullptr;
  try {
    TRY {
      THROW(new CCountedException);
    }
    CATCH(CException, e) {
      THROW(e);
    }
    END_CATCH
  } catch (CException* e) {
    outer = e;
  }
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(g_deleted, 0);
  outer->Delete();
  EXPECT_EQ(g_deleted, 1);
}

TEST(Exceptions, BaseHasNoMessage) {
  CException e;
  char text[8] = "x";
  EXPECT_FALSE(e.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "");
  CArchiveException ae(CArchiveException::badSchema, "a.dat");
  char msg[100];
  EXPECT_TRUE(ae.GetErrorMessage(msg, sizeof msg));
  EXPECT_NE(std::string(msg).find("a.dat"), std::string::npos);
}

}  // namespace
