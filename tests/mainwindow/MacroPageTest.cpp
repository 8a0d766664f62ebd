// The macro page as the user meets it on the main window: creating,
// copying, renaming and deleting macros, the paste menu, macro files through
// the program's own file dialog, the play options, the event list, the key
// field, and recording real keys typed while the page records.
#include "MacroPageFixture.h"

TEST_F(MacroPageTest, WithoutMacrosOnlyTheNewButtonWorks) {
  MacroPage& page = OpenPage();
  EXPECT_TRUE(ListTexts(page).empty());
  for (unsigned id : {MacroId::Delete, MacroId::Copy, MacroId::Rename, MacroId::StartRecording, MacroId::Events,
                      MacroId::EventUp}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_TRUE(Enabled(MacroId::New));
  Click(MacroId::New);
  EXPECT_EQ(ListTexts(page), (std::vector<std::wstring>{Text(TextId::MacroWord) + L" 1"}));
  EXPECT_GT(page.SelectedMacroId(), 0);
  for (unsigned id : {MacroId::Delete, MacroId::Copy, MacroId::Rename, MacroId::StartRecording}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
}

TEST_F(MacroPageTest, RecordingTakesTypedKeysUntilStopAndStoresThem) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  ASSERT_GT(macroId, 0);
  // No delays, so what is stored does not depend on the machine's speed.
  Click(MacroId::DelayNone);
  Click(MacroId::StartRecording);
  ASSERT_TRUE(page.IsRecording());
  EXPECT_TRUE(Shown(MacroId::StopRecording));
  EXPECT_FALSE(Shown(MacroId::StartRecording));
  EXPECT_FALSE(Enabled(MacroId::List));
  EXPECT_FALSE(Enabled(FrameId::TabStrip));

  TypeRecorded('A');
  TypeRecorded(VirtualKey::Escape);
  TypeRecorded(VirtualKey::Numpad7);
  ASSERT_TRUE(PumpUntil([&] { return page.EventList()->GetItemCount() == 6; }));
  EXPECT_TRUE(page.IsRecording()) << "Escape is recorded, it does not stop";
  Click(MacroId::StopRecording);
  EXPECT_FALSE(page.IsRecording());
  EXPECT_TRUE(Shown(MacroId::StartRecording));
  EXPECT_TRUE(Enabled(MacroId::List));
  EXPECT_TRUE(Enabled(FrameId::TabStrip));

  const std::vector<MacroEvent> stored = StoredEvents(macroId);
  ASSERT_EQ(stored.size(), 6u);
  const int values[] = {'A', 'A', VirtualKey::Escape, VirtualKey::Escape, 103, 103};
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].value, values[i]) << i;
    EXPECT_EQ(stored[i].type, i % 2 == 0 ? MacroEventType::Press : MacroEventType::Release) << i;
    EXPECT_EQ(stored[i].delay_time, 0) << i;
    EXPECT_EQ(stored[i].record_index, static_cast<int>(i));
  }
  EXPECT_EQ(stored[0].desc, L"A");
}

TEST_F(MacroPageTest, LosingTheFocusEndsRecording) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  m_dialog->GetNativeWindow()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return platform::HasKeyboardFocus(m_dialog->GetSafeHwnd()); }));
  Click(MacroId::StartRecording);
  ASSERT_TRUE(page.IsRecording());
  // Another window of the desktop, shown on the screen, takes the focus.
  struct MapWatch : platform::WindowHandler {
    intptr_t OnWindowMessage(platform::Window& window, const platform::Message& message) override {
      if (message.message == platform::WM_SHOWWINDOW && message.wParam == 1) mapped = true;
      return window.DefaultProc(message);
    }
    bool mapped = false;
  } watch;
  platform::Window other(&watch);
  platform::WindowCreateParams params;
  params.title = L"Other";
  params.style = platform::WS_VISIBLE;
  params.rect = {10, 10, 200, 100};
  ASSERT_TRUE(other.Create(params));
  ASSERT_TRUE(PumpUntil([&] { return watch.mapped; }));
  other.SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return !page.IsRecording(); }));
  EXPECT_TRUE(Shown(MacroId::StartRecording));
  other.Destroy();
}

TEST_F(MacroPageTest, AFullMacroRefusesToRecordAndTheLastEventStops) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  std::vector<MacroEvent> events(kMaxMacroEvents - 1);
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].macro_id = macroId;
    events[i].type = i % 2 == 0 ? MacroEventType::Press : MacroEventType::Release;
    events[i].record_index = static_cast<int>(i);
    events[i].value = 'B';
    events[i].desc = L"B";
  }
  ASSERT_TRUE(SettingsStore::Instance().DbReplaceMacroEvents(macroId, events));
  page.ShowMacro(macroId);

  Click(MacroId::StartRecording);
  ASSERT_TRUE(page.IsRecording());
  const bool boxShown = AnswerMessageBox([&] {
    TypeRecorded('C');
    PumpUntil([&] { return !page.IsRecording(); });
  });
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(page.IsRecording());
  EXPECT_EQ(StoredEvents(macroId).size(), static_cast<size_t>(kMaxMacroEvents));
  // Full now: starting again shows the message and does not record.
  const bool refused = AnswerMessageBox([&] { page.StartRecording(); });
  EXPECT_TRUE(refused);
  EXPECT_FALSE(page.IsRecording());
}

TEST_F(MacroPageTest, CopyNamesTheCopyAfterTheStoredNameAndAPressClearsTheSource) {
  MacroPage& page = OpenPage();
  SettingsStore& store = SettingsStore::Instance();
  const int id = store.DbAddMacro(L"Makro 2");
  ASSERT_GT(id, 0);
  MacroEvent event;
  event.macro_id = id;
  event.type = MacroEventType::Press;
  event.value = 'K';
  event.desc = L"K";
  std::vector<MacroEvent> one{event};
  ASSERT_TRUE(store.DbAddMacroEvents(one));
  page.LoadMacroList();
  // English shows stored "Makro" names with the language's word.
  EXPECT_EQ(ListTexts(page), (std::vector<std::wstring>{Text(TextId::MacroWord) + L" 2"}));

  Click(MacroId::Copy);
  EXPECT_EQ(ListTexts(page), (std::vector<std::wstring>{Text(TextId::MacroWord) + L" 2", L"Makro 2 - 1"}));
  std::vector<Macro> macros;
  store.DbListMacros(macros);
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[1].name, L"Makro 2 - 1");
  EXPECT_EQ(StoredEvents(macros[1].macro_id).size(), 1u);
  EXPECT_EQ(page.CopySource(), id);

  // A press on a list item clears the copy source (the paste menu needs it).
  const CRect row = page.MacroList()->GetRowRect(0);
  ClickAt(CPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
  EXPECT_EQ(page.CopySource(), 0);
}

// Renaming is typed into the list's editor in place: a blocked or an empty
// name is refused with a message and the row shows the stored name again;
// a good one is stored.
TEST_F(MacroPageTest, RenameTypedInPlaceRefusesBlockedAndEmptyNames) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  const std::wstring shown = ListTexts(page).at(0);
  const CRect row = page.MacroList()->GetRowRect(0);
  auto rowPixels = [&] {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(m_dialog->GetNativeWindow()->CaptureContents(pixels, width, height));
    std::vector<uint32_t> part;
    for (int y = row.top; y < row.bottom; ++y) {
      for (int x = row.left; x < row.right; ++x) part.push_back(pixels[static_cast<size_t>(y) * width + x]);
    }
    return part;
  };
  PumpUntilIdle();
  const auto before = rowPixels();
  std::string blocked(DefaultBlockedWords().front().begin(), DefaultBlockedWords().front().end());
  struct Case {
    std::string typed;  // after the old text was selected
    const char* what;
  };
  for (const Case& c : {Case{"", "empty"}, Case{"my" + blocked, "blocked"}}) {
    Click(MacroId::Rename);
    ASSERT_EQ(page.MacroList()->GetEditRow(), 0) << c.what;
    SelectAllTyped();
    if (c.typed.empty()) Type(VirtualKey::Back);
    TypeText(c.typed);
    EXPECT_TRUE(AnswerMessageBox([&] { Type(VirtualKey::Return); })) << c.what;
    EXPECT_EQ(ListTexts(page).at(0), shown) << c.what;
    Macro macro;
    ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(macroId, macro));
    EXPECT_EQ(ListTexts(page).at(0), macro.name) << c.what;
    EXPECT_TRUE(PumpUntil([&] { return rowPixels() == before; })) << c.what << ": the row shows the stored name again";
  }
  Click(MacroId::Rename);
  SelectAllTyped();
  TypeText("greeting");
  Type(VirtualKey::Return);
  Macro macro;
  EXPECT_TRUE(PumpUntil([&] { return SettingsStore::Instance().DbGetMacro(macroId, macro) && macro.name == L"greeting"; }));
  ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(macroId, macro));
  EXPECT_EQ(macro.name, L"greeting");
  EXPECT_EQ(ListTexts(page).at(0), L"greeting");
}

// The paste menu is offered on a right click only while a copy source is
// set; its item adds a copy, and a press on a row ends the offer.
TEST_F(MacroPageTest, RightClickOffersPasteOnlyWhileACopySourceIsSet) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const std::wstring name = ListTexts(page).at(0);
  auto rightClickRow = [&](int index, bool choosePaste) {
    const CRect row = page.MacroList()->GetRowRect(index);
    // The menu grabs the keyboard without taking the focus: it is watched
    // for as shown.
    auto seen = std::make_shared<bool>(false);
    auto over = std::make_shared<bool>(false);
    StepList& steps = Steps()
                          .WhenWindowShown(L"Menu Window", [seen](platform::WindowHandle) { *seen = true; })
                          .Unless([over] { return *over; });
    if (choosePaste) {
      steps.ClickIn(L"Menu Window", [](const platform::Rect& r) {
        return platform::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      });
    } else {
      steps.Key(VirtualKey::Escape);
    }
    ClickAt(CPoint(row.left + 40, (row.top + row.bottom) / 2), 3);
    if (choosePaste) {
      EXPECT_TRUE(PumpUntil([&] { return *seen && platform::FindWindowsByTitle(L"Menu Window").empty(); }));
      PumpUntilIdle();
    } else {
      // No menu is to come: a short look shows that none does.
      PumpUntilIdle();
      PumpFor(300);
      PumpUntil([&] { return platform::FindWindowsByTitle(L"Menu Window").empty(); });
    }
    *over = true;
    return *seen;
  };
  EXPECT_FALSE(rightClickRow(0, false)) << "no copy yet";
  Click(MacroId::Copy);
  ASSERT_EQ(ListTexts(page).size(), 2u);
  EXPECT_TRUE(rightClickRow(0, true));
  EXPECT_EQ(ListTexts(page), (std::vector<std::wstring>{name, name + L" - 1", name + L" - 2"}));
  // A press on a row clears the source: no menu any more.
  const CRect first = page.MacroList()->GetRowRect(0);
  ClickAt(CPoint(first.left + 40, (first.top + first.bottom) / 2));
  EXPECT_FALSE(rightClickRow(0, false));
  EXPECT_EQ(ListTexts(page).size(), 3u);
}

// The key field names the key pressed while it is open; what the key
// would type does not end up in it, and nothing is recorded.
TEST_F(MacroPageTest, TheKeyFieldShowsTheNameOfThePressedKey) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  ASSERT_TRUE(Shown(MacroId::KeyField));
  auto* field = dynamic_cast<MEdit*>(FindControl(MacroId::KeyField));
  ASSERT_NE(field, nullptr);
  Click(MacroId::KeyField);
  ASSERT_TRUE(field->IsEditFocused());
  struct Case {
    int key;
    const wchar_t* name;
  };
  for (const Case& c : {Case{'Q', L"Q"}, Case{VirtualKey::F1 + 4, L"F5"}, Case{VirtualKey::Numpad7, L"Num 7"},
                        Case{'4', L"4"}}) {
    Type(c.key);
    EXPECT_TRUE(PumpUntil([&] { return std::wstring(field->GetEditText()) == c.name; }))
        << platform::ToUtf8(c.name) << " shows '" << platform::ToUtf8(field->GetEditText()) << "'";
  }
  EXPECT_FALSE(page.IsRecording());
  EXPECT_EQ(page.EventList()->GetItemCount(), 0);
  // Leaving the field ends the capture: later keys leave it alone.
  Click(MacroId::PlayTimesLabel);
  EXPECT_FALSE(field->IsEditFocused());
  Type('W');
  // The key has been handled; nothing more is to come of it.
  PumpUntilIdle();
  EXPECT_EQ(std::wstring(field->GetEditText()), L"4");
}

// Every macro import ends with a message box: a file that cannot be read
// names the file and says why, and nothing is added.
TEST_F(MacroPageTest, EachUnreadableMacroFileIsNamedInAMessageBox) {
  MacroPage& page = OpenPage();
  const std::vector<std::wstring> listed = ListTexts(page);
  for (const UnreadableFile& file : MakeUnreadableFiles(m_temp.Path("imports"), kMaxMacroFileBytes, 543)) {
    SCOPED_TRACE(file.what);
    auto said = std::make_shared<std::wstring>();
    WhenShown(CUIMessageBox::kWindowTitle, [said](StepList& steps) {
      steps.Then([said] { *said = CUIMessageBox::ShownMessage(); }).Key(VirtualKey::Return);
    });
    EXPECT_FALSE(page.ImportMacroFile(platform::FromUtf8(file.path)));
    ASSERT_TRUE(PumpUntil([&] { return !said->empty() && platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); })) << "no message box";
    EXPECT_NE(said->find(platform::FromUtf8(LeafName(file.path))), std::wstring::npos) << platform::ToUtf8(*said);
    EXPECT_NE(said->find(Text(file.reason != 0 ? file.reason : 1205)), std::wstring::npos) << platform::ToUtf8(*said);
    std::vector<Macro> macros;
    SettingsStore::Instance().DbListMacros(macros);
    EXPECT_EQ(macros.size(), listed.size());
    EXPECT_EQ(ListTexts(page), listed);
  }
}

// Macro files through the program's own file dialog, as on a desktop
// without a portal, zenity or kdialog: the path is typed, cancelling changes
// nothing, and exporting without a selected macro says so.
TEST_F(MacroPageTest, ImportAndExportAskForTheFileAndCancellingChangesNothing) {
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv noChooser("PATH", m_temp.Path("no-programs"));
  const std::filesystem::path home = m_temp.Path("home");
  std::filesystem::create_directories(home / "exports");
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  CRecordList* events = page.EventList();
  for (int key : {'J', 'K'}) events->AddString(std::wstring(1, static_cast<wchar_t>(key)), 2, key, 30);
  page.SaveEvents();
  const std::wstring exportTitle = Text(541), importTitle = Text(542);
  auto exportsHeld = [&] {
    return std::distance(std::filesystem::directory_iterator(home / "exports"), std::filesystem::directory_iterator());
  };

  // Cancelled export: Escape in the dialog.
  auto seen = WhenShown(exportTitle, [](StepList& steps) { steps.Key(VirtualKey::Escape); });
  Click(MacroId::Export);
  ASSERT_TRUE(PumpUntil([&] { return *seen; }));
  ASSERT_TRUE(Gone(exportTitle));
  EXPECT_EQ(exportsHeld(), 0);

  // Export: the suggested name is replaced by a typed path.
  const std::string suggested = platform::ToUtf8(ListTexts(page).at(0)) + ".xml";
  seen = WhenShown(exportTitle, [suggested](StepList& steps) {
    for (size_t i = 0; i < suggested.size(); ++i) steps.Key(VirtualKey::Back);
    TypeSteps(steps, "exports/mine.xml");
    steps.Key(VirtualKey::Return);
  });
  Click(MacroId::Export);
  ASSERT_TRUE(PumpUntil([&] { return *seen; }));
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(home / "exports" / "mine.xml"); }));
  ASSERT_TRUE(Gone(exportTitle));

  // Cancelled import.
  const std::vector<std::wstring> listed = ListTexts(page);
  seen = WhenShown(importTitle, [](StepList& steps) { steps.Key(VirtualKey::Escape); });
  Click(MacroId::Import);
  ASSERT_TRUE(PumpUntil([&] { return *seen; }));
  ASSERT_TRUE(Gone(importTitle));
  EXPECT_EQ(ListTexts(page), listed);

  // Import of the typed path: a new macro named after the file, shown, and
  // a message that says so.
  seen = WhenShown(importTitle, [](StepList& steps) {
    TypeSteps(steps, "exports/mine.xml");
    steps.Key(VirtualKey::Return);
  });
  auto reported = std::make_shared<std::wstring>();
  WhenShown(CUIMessageBox::kWindowTitle, [reported](StepList& steps) {
    steps.Then([reported] { *reported = CUIMessageBox::ShownMessage(); }).Key(VirtualKey::Return);
  });
  Click(MacroId::Import);
  ASSERT_TRUE(PumpUntil([&] { return *seen; }));
  ASSERT_TRUE(PumpUntil([&] { return !reported->empty() && platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }));
  EXPECT_NE(reported->find(L"\"mine\""), std::wstring::npos) << platform::ToUtf8(*reported);
  ASSERT_TRUE(PumpUntil([&] { return ListTexts(page).size() == 2; }));
  EXPECT_EQ(ListTexts(page).at(1), L"mine");
  const int imported = page.SelectedMacroId();
  EXPECT_NE(imported, macroId);
  std::vector<int> values;
  for (const MacroEvent& e : StoredEvents(imported)) values.push_back(e.value);
  EXPECT_EQ(values, (std::vector<int>{'J', 'K'}));
  EXPECT_EQ(page.EventList()->GetItemCount(), 2) << "the imported macro is shown";

  // Deleting the first macro leaves none selected: export says so and asks
  // for no file.
  const CRect first = page.MacroList()->GetRowRect(0);
  ClickAt(CPoint(first.left + 40, (first.top + first.bottom) / 2));
  ASSERT_EQ(page.SelectedMacroId(), macroId);
  Click(MacroId::Delete);
  ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsTaskQueueEmpty() && m_dialog->CurrentWaitDialog() == nullptr; }));
  ASSERT_EQ(page.SelectedMacroId(), 0);
  ASSERT_TRUE(Enabled(MacroId::Export));
  auto over = std::make_shared<bool>(false);
  seen = WhenShown(exportTitle, [](StepList&) {}, over);
  EXPECT_TRUE(AnswerMessageBox([&] { Click(MacroId::Export); }));
  // No file question is to follow the message: a short look shows none does.
  PumpFor(300);
  *over = true;
  EXPECT_FALSE(*seen);
  EXPECT_EQ(exportsHeld(), 1);
}

// An export to a name that is no file, or where nothing can be written,
// says why in a box (answered with Enter) instead of hanging the window on
// a pipe or failing without a word; nothing is left in place of the name.
TEST_F(MacroPageTest, AFailedExportSaysWhyAndTheWindowGoesOn) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const std::filesystem::path pipe = m_temp.Path("pipe.xml");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path folder = m_temp.Path("a folder.xml");
  std::filesystem::create_directories(folder);
  struct Case {
    std::filesystem::path path;
    int text;
  };
  const std::filesystem::path missing = m_temp.Path("no/such/m.xml");
  for (const Case& c : {Case{pipe, 902}, Case{folder, 902}, Case{missing, 905}}) {
    SCOPED_TRACE(c.path.string());
    auto said = std::make_shared<std::wstring>();
    auto shown = WhenShown(CUIMessageBox::kWindowTitle, [said](StepList& steps) {
      steps.Then([said] { *said = CUIMessageBox::ShownMessage(); });
      steps.Key(VirtualKey::Return);
    });
    EXPECT_FALSE(page.ExportMacroFile(platform::FromUtf8(c.path.string())));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(*said, Text(c.text));
    ASSERT_TRUE(Gone(CUIMessageBox::kWindowTitle));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // The window still works: the same macro exports to a plain path.
  EXPECT_TRUE(page.ExportMacroFile(platform::FromUtf8(m_temp.Path("m.xml"))));
}

TEST_F(MacroPageTest, PlayTimesAreClampedAndStoredWithTheDelayChoice) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  Click(MacroId::DelayFixed);
  EXPECT_TRUE(Enabled(MacroId::FixedDelay));
  struct Case {
    const wchar_t* typed;
    int stored;
    const wchar_t* shown;
  };
  for (const Case& c : {Case{L"0", 1, L"1"}, Case{L"150", 99, L"99"}, Case{L"7", 7, L"7"}}) {
    ui::SetText(FindControl(MacroId::PlayTimes), c.typed);
    page.OnMessage(MacroId::PlayTimes, 29, 0, 0);
    Macro macro;
    ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(macroId, macro));
    EXPECT_EQ(macro.play_times, c.stored);
    EXPECT_EQ(macro.delay_type, DelayType::Fixed);
    EXPECT_EQ(macro.delay_time, 10);
    EXPECT_EQ(ui::GetText(FindControl(MacroId::PlayTimes)), c.shown);
  }
  Click(MacroId::DelayNone);
  EXPECT_FALSE(Enabled(MacroId::FixedDelay));
}

TEST_F(MacroPageTest, EventsMoveAndDeleteAndEveryChangeIsStored) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  CRecordList* events = page.EventList();
  for (int key : {'X', 'Y', 'Z'}) events->AddString(std::wstring(1, static_cast<wchar_t>(key)), 2, key, 5);
  page.SaveEvents();
  auto values = [&] {
    std::vector<int> v;
    for (const MacroEvent& e : StoredEvents(macroId)) v.push_back(e.value);
    return v;
  };
  ASSERT_EQ(values(), (std::vector<int>{'X', 'Y', 'Z'}));
  events->SetCurSel(0);
  Click(MacroId::EventUp);
  EXPECT_EQ(values(), (std::vector<int>{'X', 'Y', 'Z'})) << "the first event cannot move up";
  Click(MacroId::EventDown);
  EXPECT_EQ(values(), (std::vector<int>{'Y', 'X', 'Z'}));
  EXPECT_EQ(events->GetCurSel(), 1);
  events->SetCurSel(2);
  Click(MacroId::EventDown);
  EXPECT_EQ(values(), (std::vector<int>{'Y', 'X', 'Z'})) << "the last event cannot move down";
  Click(MacroId::EventDelete);
  EXPECT_EQ(values(), (std::vector<int>{'Y', 'X'}));
}

TEST_F(MacroPageTest, DeletingAMacroOnKeysAsksFirstThenFreesThemInEveryProfile) {
  MacroPage& page = OpenPage();
  std::vector<int> profiles;
  for (const auto& item : m_dialog->CustomKey().Profiles()) profiles.push_back(item.id);
  ASSERT_GE(profiles.size(), 2u);
  const int key = 0x04;
  const int macroId = MacroOnKey(page, key, {profiles[0], profiles[1]});
  SettingsStore& store = SettingsStore::Instance();
  const auto playedBy = [&](int profile) {
    std::vector<KeyAssignment> left;
    store.DbListKeyAssignments(profile, 0, left);
    return std::any_of(left.begin(), left.end(), [&](const KeyAssignment& a) { return a.macro_type == 3 && a.macro_value == macroId; });
  };
  // The question names the keys, profile by profile.
  const std::wstring question = page.DeleteQuestion(macroId);
  for (int i : {0, 1}) {
    const std::wstring named = m_dialog->CustomKey().Profiles()[static_cast<size_t>(i)].name + L": A";
    EXPECT_NE(question.find(named), std::wstring::npos) << platform::ToUtf8(question);
  }
  // No keeps everything.
  EXPECT_TRUE(ClickAnswer(false, [&] { Click(MacroId::Delete); }));
  // So does a bare Enter with no button chosen: deleting frees keys.
  auto entered = std::make_shared<bool>(false);
  Steps().WhenWindowTakesKeys(L"MessageBox").Key(VirtualKey::Return).Then([entered] { *entered = true; });
  Click(MacroId::Delete);
  ASSERT_TRUE(PumpUntil([&] { return *entered && platform::FindWindowsByTitle(L"MessageBox").empty(); }));
  if (const char* folder = std::getenv("KESTREL_SCREENSHOT_DIR")) {
    // The question as it stands on the screen, in both languages.
    for (const int language : {1033, 1055}) {
      LanguageId = language;
      m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
      PumpUntilIdle();
      const std::string file = std::string(folder) + "/macro-delete-question-" + std::to_string(language) + ".png";
      auto taken = std::make_shared<bool>(false);
      Steps().WhenWindowShown(L"MessageBox").Then([file, taken] {
        EXPECT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
        for (const platform::WindowHandle box : platform::FindWindowsByTitle(L"MessageBox")) {
          platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
        }
        *taken = true;
      });
      Click(MacroId::Delete);
      EXPECT_TRUE(PumpUntil([&] { return *taken && platform::FindWindowsByTitle(L"MessageBox").empty(); }));
    }
    LanguageId = 1033;
    m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
    PumpUntilIdle();
  }
  Macro kept;
  EXPECT_TRUE(store.DbGetMacro(macroId, kept));
  EXPECT_EQ(ListTexts(page).size(), 1u);
  EXPECT_TRUE(playedBy(profiles[0]));
  EXPECT_TRUE(playedBy(profiles[1]));
  // Yes deletes it and frees its keys.
  m_control.ClearState();
  EXPECT_TRUE(ClickAnswer(true, [&] { Click(MacroId::Delete); }));
  EXPECT_TRUE(PumpUntil([&] { return !store.DbGetMacro(macroId, kept) && Idle(); }, 10000));
  EXPECT_TRUE(ListTexts(page).empty());
  EXPECT_FALSE(Enabled(MacroId::Delete));
  for (int profile : profiles) EXPECT_FALSE(playedBy(profile)) << profile;
  ASSERT_TRUE(PumpUntil([&] { return KeyboardState().contains("key_map"); }, 10000)) << "the key map should have been written";
  // A macro no key plays goes without a question.
  Click(MacroId::New);
  const int unused = page.SelectedMacroId();
  EXPECT_TRUE(page.DeleteQuestion(unused).empty());
  EXPECT_FALSE(ClickAnswer(false, [&] { Click(MacroId::Delete); }, [&] { return !store.DbGetMacro(unused, kept); }));
  EXPECT_FALSE(store.DbGetMacro(unused, kept));
}

// The delay choice and the fixed delay are stored as soon as they are
// chosen; a delay still being typed belongs to the macro it was typed for.
TEST_F(MacroPageTest, DelayChoiceAndFixedDelayAreStoredWhenChosen) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int first = page.SelectedMacroId();
  Click(MacroId::New);
  const int second = page.SelectedMacroId();
  const auto stored = [](int macroId) {
    Macro macro;
    SettingsStore::Instance().DbGetMacro(macroId, macro);
    return macro;
  };
  const struct {
    unsigned radio;
    int delayType;
  } choices[] = {{MacroId::DelayNone, DelayType::None}, {MacroId::DelayFixed, DelayType::Fixed},
                 {MacroId::DelayRecorded, DelayType::Recorded}, {MacroId::DelayFixed, DelayType::Fixed}};
  for (const auto& c : choices) {
    Click(c.radio);
    EXPECT_TRUE(PumpUntil([&] { return stored(second).delay_type == c.delayType; })) << c.delayType;
  }
  // Return ends the fixed delay's editor: stored (a delay a key release
  // carries as it is; 250 would become 256).
  Click(MacroId::FixedDelay);
  SelectAllTyped();
  TypeText("300");
  Type(VirtualKey::Return);
  EXPECT_TRUE(PumpUntil([&] { return stored(second).delay_time == 300; }));
  // Typed and left for the other macro: stored for this one, not that one.
  Click(MacroId::FixedDelay);
  SelectAllTyped();
  TypeText("75");
  ASSERT_TRUE(PumpUntil([&] { return ui::GetText(FindControl(MacroId::FixedDelay)) == L"75" || dynamic_cast<MEdit*>(FindControl(MacroId::FixedDelay))->IsEditFocused(); }));
  DListBox* list = page.MacroList();
  const CRect row = list->GetRowRect(0);
  ClickAt(CPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return page.SelectedMacroId() == first; }));
  EXPECT_TRUE(PumpUntil([&] { return stored(second).delay_time == 75; }));
  EXPECT_EQ(stored(second).delay_type, DelayType::Fixed);
  EXPECT_EQ(stored(first).delay_type, DelayType::Recorded);
  EXPECT_EQ(ui::GetText(FindControl(MacroId::FixedDelay)), L"10") << "the first macro's own fields";
}

// A macro that a key of the current profile plays reaches the keyboard as
// soon as it is edited: its play options and its events.
TEST_F(MacroPageTest, EditingAMacroOnAKeySendsItToTheKeyboard) {
  MacroPage& page = OpenPage();
  const int current = m_dialog->GetCurrentProfile();
  const int macroId = MacroOnKey(page, 0x04, {current});
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  // The profile's one macro, as the keyboard decoded it.
  const auto sentMacro = [&]() -> json {
    const json state = KeyboardState();
    if (!state.contains("macros") || state["macros"].size() != 1) return json();
    return state["macros"][0];
  };
  // Play times typed and ended with Return.
  m_control.ClearState();
  Click(MacroId::PlayTimes);
  SelectAllTyped();
  TypeText("5");
  Type(VirtualKey::Return);
  ASSERT_TRUE(PumpUntil([&] { return !sentMacro().is_null() && sentMacro()["play_count"] == 5; }, 10000))
      << KeyboardState().dump();
  Macro macro;
  ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(macroId, macro));
  EXPECT_EQ(macro.play_times, 5);
  ASSERT_EQ(sentMacro()["events"].size(), 2u);
  // An event deleted.
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  m_control.ClearState();
  page.EventList()->SetCurSel(1);
  Click(MacroId::EventDelete);
  ASSERT_TRUE(PumpUntil([&] { return !sentMacro().is_null() && sentMacro()["events"].size() == 1u; }, 10000))
      << KeyboardState().dump();
  EXPECT_EQ(StoredEvents(macroId).size(), 1u);
  // A macro no key plays is only stored.
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  Click(MacroId::New);
  m_control.ClearState();
  Click(MacroId::DelayNone);
  Macro other;
  ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(page.SelectedMacroId(), other));
  EXPECT_EQ(other.delay_type, DelayType::None);
  EXPECT_TRUE(Idle());
  if (const char* folder = std::getenv("KESTREL_SCREENSHOT_DIR")) {
    page.ShowMacro(macroId);
    if (DListBox* list = page.MacroList()) list->SetCurSel(0);
    PumpUntilIdle();
    m_dialog->GetPaintManager().GetPaintImage().SavePng(std::string(folder) + "/macro-page-options-" +
                                                        std::to_string(LanguageId.load()) + ".png");
  }
}

// What the screen shows: the red recording mark on the event list's title
// line only while recording, in both languages.  With KESTREL_SCREENSHOT_DIR set, the
// window is saved there as macro-page-<language>-<state>.png.
TEST_F(MacroPageTest, TheRecordingIndicatorShowsOnlyWhileRecording) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  auto redPixels = [&](const char* state) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(m_dialog->GetNativeWindow()->CaptureContents(pixels, width, height));
    if (const char* folder = std::getenv("KESTREL_SCREENSHOT_DIR")) {
      Canvas shot(width, height);
      for (int y = 0; y < height; ++y) {
        std::memcpy(shot.Bits() + static_cast<size_t>(y) * shot.Stride(), &pixels[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
      }
      shot.MarkDirty();
      shot.SavePng(std::string(folder) + "/macro-page-" + std::to_string(LanguageId.load()) + "-" + state + ".png");
    }
    // The indicator's place: the event list's title line.
    int red = 0;
    for (int y = 120; y < 150 && y < height; ++y) {
      for (int x = 910; x < width - 170; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        red += r > 180 && g < 110 && b < 110;
      }
    }
    return red;
  };
  for (const int language : {1033, 1055}) {
    LanguageId = language;
    m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
    // The English-made "Macro 1" shows with the language's word.
    PumpUntil([&] { return ListTexts(page).at(0) == Text(TextId::MacroWord) + L" 1"; });
    PumpUntilIdle();
    EXPECT_EQ(ListTexts(page).at(0), Text(TextId::MacroWord) + L" 1") << language;
    Click(MacroId::StartRecording);
    ASSERT_TRUE(page.IsRecording());
    for (int key : {int{'H'}, int{'I'}, VirtualKey::Return}) TypeRecorded(key);
    ASSERT_TRUE(PumpUntil([&] { return page.EventList()->GetItemCount() >= 6; }));
    PumpUntilIdle();
    EXPECT_GT(redPixels("recording"), 50) << language;
    // The kind column speaks the language too.
    EXPECT_EQ(page.EventList()->KindText(CRecordList::kKeyDown), Text(339)) << language;
    EXPECT_EQ(page.EventList()->KindText(CRecordList::kKeyUp), Text(340)) << language;
    if (language == 1055) {
      EXPECT_NE(page.EventList()->KindText(CRecordList::kKeyDown), L"Key Down");
    }
    Click(MacroId::StopRecording);
    PumpUntilIdle();
    EXPECT_EQ(redPixels("stopped"), 0) << language;
  }
}
