// The sound manager on the silent output: initialisation by window, WAV
// files played as voices that advance on the virtual clock, stops, limits,
// and the refusals of files it cannot play.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "CQVSoundManager.h"
#include "base/codepage.h"
#include "com/comptr.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "testkit/testkit.h"
#include "user/winuser.h"

namespace {

using qv::com::ComPtr;

// A mono 16-bit WAV file of the given length at 8000 frames a second.
std::string Wave(int ms) {
  auto put32 = [](std::string& b, uint32_t v) {
    // Lowest byte first, as RIFF wants on any host: 8000 (0x1F40) goes out as 40 1F 00 00.
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // 8 frames a millisecond at 2 bytes each: 1000 ms gives 16000 bytes, that is 8000 frames, which
  // QVPcm::LengthMs turns back into 1000.
  const uint32_t bytes = static_cast<uint32_t>(ms) * 16;
  std::string b = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36, plus the samples.
  put32(b, 36 + bytes);
  b += "WAVEfmt ";
  put32(b, 16);
  // Format 1 (PCM) and one channel. The explicit length keeps the zero bytes, at which a plain C
  // string would end.
  b += std::string("\x01\x00\x01\x00", 4);
  put32(b, 8000);
  put32(b, 16000);
  b += std::string("\x02\x00\x10\x00", 4);
  b += "data";
  put32(b, bytes);
  b += std::string(bytes, '\x01');
  return b;
}

// Owns a BSTR for the length of a call: as a temporary argument it is freed at the end of the full
// expression, once the method has returned.
class Bstr {
 public:
  explicit Bstr(const std::string& ansi) {
    const std::u16string w = qv::cp1252_to_utf16(ansi);
    m_b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
  }
  ~Bstr() { SysFreeString(m_b); }
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any Init, so that the tests need no sound card and positions follow m_clock
    // alone; a test wanting another output overrides it again before its own Init.
    qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "silent");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SoundTestMain";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "SoundTestMain", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    ASSERT_EQ(qv::com::ComponentObject<CQVSoundManager>::Create(m_module, IID_IQVSoundManager, m_manager.put_void()),
              S_OK);
    m_prefix.write("C:\\sons\\un.wav", Wave(1000));
  }
  void TearDown() override {
    // The manager is released first, while its window still exists and the settings it ran under
    // are in force.
    m_manager = nullptr;
    DestroyWindow(m_window);
    qv::settings::clear_override(QVSOUNDMANAGER_OUTPUT_SETTING);
    // Left set, it would make the creation in the next test's SetUp fail.
    qv::settings::clear_override(QVSOUNDMANAGER_FAIL_SETTING);
  }
  LONG Play(const char* path, HRESULT expected = S_OK) {
    // Starts at -1 so that a call that writes no number cannot pass a check for a voice above 0.
    LONG voice = -1;
    EXPECT_EQ(m_manager->PlayFile(Bstr(path), &voice), expected) << path;
    return voice;
  }
  void ExpectState(LONG voice, LONG playing, LONG position, LONG length) {
    LONG p = -1, pos = -1, len = -1;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(m_manager->GetVoiceState(voice, &p, &pos, &len), S_OK);
    EXPECT_EQ(p, playing);
    EXPECT_EQ(pos, position);
    EXPECT_EQ(len, length);
  }

  qv::ScopedTestPrefix m_prefix;
  qv::testkit::VirtualClock m_clock;
  // Declared before m_manager and so destroyed after it: the module outlives the object created in
  // it.
  qv::com::ComponentModule m_module{{}};
  HWND m_window = nullptr;
  ComPtr<IQVSoundManager> m_manager;
};

TEST_F(SoundManagerTest, InitNeedsAWindowAndTermEndsThePlaying) {
  Play("C:\\sons\\un.wav", E_UNEXPECTED);
  EXPECT_EQ(m_manager->Init(nullptr, 0, 2), E_HANDLE);
  // Not null, yet no window: Init has to look the handle up, not just compare it with null.
  EXPECT_EQ(m_manager->Init(reinterpret_cast<HWND>(0x7777), 0, 2), E_HANDLE);
  EXPECT_EQ(m_manager->Term(), S_FALSE);
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  EXPECT_EQ(m_manager->SetRegistryKey(Bstr("SOFTWARE\\Brevanix\\Vorna_medical")), S_OK);
  const LONG voice = Play("C:\\sons\\un.wav");
  EXPECT_GT(voice, 0);
  EXPECT_EQ(m_manager->Term(), S_OK);
  LONG p = 0, pos = 0, len = 0;
  // Term forgets the voice numbers, so the once valid voice is now a bad argument, while PlayFile
  // reports the missing Init.
  EXPECT_EQ(m_manager->GetVoiceState(voice, &p, &pos, &len), E_INVALIDARG);
  Play("C:\\sons\\un.wav", E_UNEXPECTED);
}

TEST_F(SoundManagerTest, AVoiceAdvancesOnTheLayersClockUntilItsEnd) {
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  const LONG first = Play("C:\\sons\\un.wav");
  ExpectState(first, 1, 0, 1000);
  qv::testkit::advance(400);
  const LONG second = Play("C:\\sons\\un.wav");
  EXPECT_NE(second, first);
  ExpectState(first, 1, 400, 1000);
  ExpectState(second, 1, 0, 1000);
  // The clock is now at 1100 ms: the first voice is held at its length of 1000, and the second,
  // begun at 400, stands at 700.
  qv::testkit::advance(700);
  // The first ended and stays at its end until stopped.
  ExpectState(first, 0, 1000, 1000);
  ExpectState(second, 1, 700, 1000);
  EXPECT_EQ(m_manager->StopVoice(second), S_OK);
  EXPECT_EQ(m_manager->StopVoice(second), S_FALSE);
  LONG p = 0, pos = 0, len = 0;
  EXPECT_EQ(m_manager->GetVoiceState(second, &p, &pos, &len), E_INVALIDARG);
  // The first voice has ended but is still known, so the null pointer alone causes the refusal.
  EXPECT_EQ(m_manager->GetVoiceState(first, nullptr, &pos, &len), E_POINTER);
  EXPECT_EQ(m_manager->PlayFile(Bstr("C:\\sons\\un.wav"), nullptr), E_POINTER);
  // Initialising again stops every voice.
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  EXPECT_EQ(m_manager->GetVoiceState(first, &p, &pos, &len), E_INVALIDARG);
}

TEST_F(SoundManagerTest, FilesThatCannotBePlayedAreRefused) {
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  m_prefix.write("C:\\sons\\faux.wav", "RIFF\x04\x00\x00\x00WAVE");
  m_prefix.write("C:\\sons\\texte.wav", "bonjour");
  Play("C:\\sons\\absent.wav", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  Play("", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  Play("C:\\sons\\faux.wav", HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
  Play("C:\\sons\\texte.wav", HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
  // A path that leaves the prefix is no file.
  Play("C:\\..\\..\\etc\\passwd", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(SoundManagerTest, EndedVoicesMakeRoomForNewOnes) {
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  LONG first = 0;
  // The clock stands still during the loop, so no voice ends and each one keeps its place.
  for (size_t i = 0; i < CQVSoundManager::kMaxVoices; ++i) {
    const LONG v = Play("C:\\sons\\un.wav");
    if (i == 0) first = v;
  }
  Play("C:\\sons\\un.wav", E_OUTOFMEMORY);
  // Exactly the length of the file: a voice at 1000 of 1000 ms counts as ended and can give up its
  // place.
  qv::testkit::advance(1000);
  EXPECT_GT(Play("C:\\sons\\un.wav"), 0);
  LONG p = 0, pos = 0, len = 0;
  EXPECT_EQ(m_manager->GetVoiceState(first, &p, &pos, &len), E_INVALIDARG);
}

TEST_F(SoundManagerTest, TheOutputSettingChoosesAndAlsaWithoutADeviceFails) {
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "alsa");
  const HRESULT hr = m_manager->Init(m_window, 0, 2);
  // Machines with a sound card play; the others say so.
  EXPECT_TRUE(hr == S_OK || hr == HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_AVAILABLE)) << std::hex << hr;
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "auto");
  // Succeeds with or without a sound card, as "auto" opens no device before the first sound.
  EXPECT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  m_manager->Term();
}

// "auto" leaves ALSA alone until a sound is played; the sound then plays on
// the device or, without one, silently.
TEST_F(SoundManagerTest, AutoLoadsAlsaOnTheFirstSound) {
  const auto alsaLoaded = [] {
    // RTLD_NOLOAD gives a handle only if the library is already in the process; that handle counts
    // as a reference, hence the dlclose.
    void* h = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  // An earlier test in the same process may have loaded ALSA already; its absence after Init can
  // then not be checked.
  const bool before = alsaLoaded();
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "auto");
  ASSERT_EQ(m_manager->Init(m_window, 0, 2), S_OK);
  if (!before) {
    EXPECT_FALSE(alsaLoaded());
  }
  const LONG voice = Play("C:\\sons\\un.wav");
  ASSERT_GT(voice, 0);
  LONG playing = -1, position = -1, length = -1;
  EXPECT_EQ(m_manager->GetVoiceState(voice, &playing, &position, &length), S_OK);
  // Only the length is compared: on a real device the position does not follow the virtual clock.
  EXPECT_EQ(length, 1000);
  const LONG second = Play("C:\\sons\\un.wav");
  EXPECT_GT(second, voice);
  EXPECT_EQ(m_manager->StopVoice(voice), S_OK);
  EXPECT_EQ(m_manager->Term(), S_OK);
}

TEST_F(SoundManagerTest, TheFailSettingRefusesTheCreation) {
  // SetUp has already created its own manager, so the setting meets only the second creation.
  qv::settings::set_override(QVSOUNDMANAGER_FAIL_SETTING, "1");
  ComPtr<IQVSoundManager> other;
  EXPECT_EQ(qv::com::ComponentObject<CQVSoundManager>::Create(m_module, IID_IQVSoundManager, other.put_void()),
            E_FAIL);
  EXPECT_EQ(other.get(), nullptr);
}

}  // namespace
