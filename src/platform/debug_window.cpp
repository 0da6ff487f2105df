/*
 * Shows the debugger in an SDL window of its own, with its own GL context, drawn by ImGui from a
 * CDebugState. An event filter takes this window's events out of SDL's queue and hands them to
 * ImGui; Frame then draws menus, tool bar, watch list and information windows. Clicks that change
 * the debug state do not act while drawing: they are queued with Later, directly or through the
 * answer to a question, and Frame runs them once the previous GL context is current again. The
 * context that was current must be restored after each use, since the game draws with it.
 */
#include "platform/debug_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "base/codepage.h"
#include "imgui.h"
#include "info/debug_state.h"

namespace vorlan {

namespace {

constexpr int kMinWidth = 276;
constexpr int kMinHeight = 400;
constexpr int kInfoWidth = 296;
constexpr int kInfoHeight = 518;

// Gives the id of the window an event belongs to, or 0 for the event types not listed, which
// therefore go on to the game.
uint32_t WindowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

// A question with a line of text, answered with OK or Cancel.
struct Query {
  std::string Title;
  std::string Prompt;
  // ImGui edits this buffer in place, so an answer is limited to 4095 bytes of UTF-8 and the
  // closing zero.
  char Text[4096] = {};
  std::function<void(const std::string&)> Confirmed;
  // Set by Ask and cleared by Popups when it opens the box, so the box is opened once per
  // question.
  bool Opening = false;
};

}  // namespace

struct PlatformDebugWindow::Impl {
  CDebugState& state;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  uint32_t id = 0;
  bool open = true;
  // Set in the event filter but acted on at the start of the next Frame, outside SDL's event
  // handling.
  bool closeAsked = false;
  SDL_EventFilter previousFilter = nullptr;
  void* previousData = nullptr;
  // Rows count from 1: row n shows watch n - 1, and the row after the last watch is the empty one.
  int32_t selectedRow = 1;
  Query query;
  std::string message;  // a message box to show ("COMPILE ERROR")
  bool messageOpening = false;

  // Commands run after the frame, with the game's GL context current
  // again: a step draws the game.
  std::vector<std::function<void()>> pending;
  // True from the start of the drawing until the queued commands are done, so a Frame called by
  // one of them does not draw again.
  bool drawing = false;

  explicit Impl(CDebugState& s) : state(s) {}

  void Later(std::function<void()> command) { pending.push_back(std::move(command)); }

  // Events of the debug window go to ImGui and never to the game.
  static int Filter(void* data, SDL_Event* e) {
    Impl* self = static_cast<Impl*>(data);
    // The test for 0 matters because events without a window also yield 0 and would otherwise
    // match a window with no valid id.
    if (WindowIdOf(*e) == self->id && self->id != 0) {
      if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE) self->closeAsked = true;
      ImGui_ImplSDL2_ProcessEvent(e);
      // Returning 0 drops the event from SDL's queue; other events get the verdict of the filter
      // installed before, or 1 to keep them.
      return 0;
    }
    return self->previousFilter != nullptr ? self->previousFilter(self->previousData, e) : 1;
  }

  void Ask(const std::string& title, const std::string& prompt, const std::string& initial,
           std::function<void(const std::string&)> confirmed) {
    query.Title = title;
    query.Prompt = prompt;
    // strncpy fills the rest of the buffer with zeros, so nothing of a longer earlier text
    // remains, and the last byte is never written and stays zero. The text is converted because
    // ImGui works in UTF-8 while the debug state holds Windows-1252.
    std::strncpy(query.Text, Cp1252ToUtf8(initial).c_str(), sizeof query.Text - 1);
    query.Confirmed = std::move(confirmed);
    // There is one query for all questions: a second Ask replaces the texts and the callback of
    // the first.
    query.Opening = true;
  }

  void Tell(const std::string& text) {
    message = text;
    messageOpening = true;
  }

  void Menus() {
    if (!ImGui::BeginMenuBar()) return;
    if (ImGui::BeginMenu("Run")) {
      if (ImGui::MenuItem("Run", "Ctrl+Alt+R", false, state.CanRun())) Later([this] { state.Run(); });
      if (ImGui::MenuItem("Pause", "Ctrl+Alt+P", false, state.CanPause())) Later([this] { state.Pause(); });
      if (ImGui::MenuItem("Step", "Ctrl+Alt+S", false, state.CanRun())) Later([this] { state.Step(); });
      if (ImGui::MenuItem("Restart", "Ctrl+Alt+N", false, state.CanStop())) Later([this] { state.Restart(); });
      if (ImGui::MenuItem("Stop", "Alt+F4", false, state.CanStop())) Later([this] { state.Stop(); });
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Watch")) {
      if (ImGui::MenuItem("Add", "Ctrl+A")) Add();
      if (ImGui::MenuItem("Change", "Ctrl+H")) Change();
      // selectedRow is read when the command runs, after the grid of this frame has handled its
      // clicks.
      if (ImGui::MenuItem("Delete", "Del")) Later([this] { state.DeleteWatch(selectedRow); });
      if (ImGui::MenuItem("Clear", "Ctrl+C")) Later([this] { state.ClearWatches(); });
      if (ImGui::MenuItem("Load ...", "Ctrl+L"))
        Ask("Load the watch expressions from a file", "File name", "", [this](const std::string& f) {
          std::string error;
          // The callback runs after the frame, so Tell only leaves the message for Popups to open
          // in the next one.
          if (!state.LoadWatches(f, error)) Tell(error);
        });
      if (ImGui::MenuItem("Save ...", "Ctrl+S"))
        Ask("Save the watched expressions to a file", "File name", "", [this](const std::string& f) {
          std::string error;
          if (!state.SaveWatches(f, error)) Tell(error);
        });
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Tools")) {
      if (ImGui::MenuItem("Execute Code ...", "Ctrl+E"))
        Ask("Execute some code.", "Please type in the code", state.ExecuteText, [this](const std::string& code) {
          if (!state.ExecuteCode(code)) Tell("COMPILE ERROR");
        });
      if (ImGui::MenuItem("Set Speed ..."))
        Ask("Changing Game Speed.", "Please provide the new speed", std::to_string(state.CurrentSpeed()),
            [this](const std::string& t) { state.SetSpeed(t); });
      if (ImGui::MenuItem("Show Global Variables")) Later([this] { state.ShowGlobals(); });
      if (ImGui::MenuItem("Show Local Variables"))
        Ask("Showing Local Variables.", "Please provide the instance id or object name.", "",
            [this](const std::string& a) { state.ShowLocals(a); });
      if (ImGui::MenuItem("Show Instances")) Later([this] { state.ShowInstances(); });
      if (ImGui::MenuItem("Show Messages")) Later([this] { state.ShowMessages(); });
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }

  void Add() {
    Ask("Provide an expression.", "Please type in the expression", "",
        [this](const std::string& e) { state.AddWatch(e); });
  }

  void Change() {
    // A selection that holds no watch turns into an Add. The index row - 1 below relies on this
    // test to stay inside the list.
    if (selectedRow >= state.RowCount() - 1 || selectedRow < 1) {
      Add();
      return;
    }
    // The row is copied because the answer arrives frames later and must go to the watch that was
    // selected when the question opened.
    const int32_t row = selectedRow;
    Ask("Provide an expression.", "Please type in the expression",
        state.Watches()[static_cast<size_t>(row - 1)].Expression,
        [this, row](const std::string& e) { state.ChangeWatch(row, e); });
  }

  void ToolBar() {
    // Draws one button and leaves the cursor on the same line for the next, which is why each row
    // of buttons ends with NewLine. BeginDisabled and EndDisabled must stay paired, so both depend
    // on the same flag. ImGui does not report a disabled item as hovered, so its hint stays
    // hidden.
    auto button = [](const char* label, bool enabled, const char* hint) {
      if (!enabled) ImGui::BeginDisabled();
      const bool pressed = ImGui::SmallButton(label);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
      if (!enabled) ImGui::EndDisabled();
      ImGui::SameLine();
      return pressed;
    };
    if (button("Run", state.CanRun(), "Run or resume the game")) Later([this] { state.Run(); });
    if (button("Pause", state.CanPause(), "Pause the game")) Later([this] { state.Pause(); });
    if (button("Step", state.CanRun(), "Take a single step")) Later([this] { state.Step(); });
    if (button("Restart", state.CanStop(), "Restart the game")) Later([this] { state.Restart(); });
    if (button("Stop", state.CanStop(), "End the game")) Later([this] { state.Stop(); });
    ImGui::NewLine();
    if (button("Add", true, "Add an expression to watch")) Add();
    if (button("Change", true, "Change the selected watch expression")) Change();
    if (button("Delete", true, "Delete the selected watch expression")) Later([this] { state.DeleteWatch(selectedRow); });
    if (button("Clear", true, "Clear all watch expressions")) Later([this] { state.ClearWatches(); });
    ImGui::NewLine();
  }

  void WatchGrid(float height) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable;
    // EndTable may only be called when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("WatchGrid", 2, flags, ImVec2(0, height))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Expression", ImGuiTableColumnFlags_WidthFixed, 136);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    const std::vector<CDebugState::RWatch>& watches = state.Watches();
    // Runs one row past the watches: two watches give rows 1 and 2 and an empty row 3, where a
    // double click leads through Change to Add.
    for (int32_t row = 1; row <= static_cast<int32_t>(watches.size()) + 1; ++row) {
      const bool empty = row > static_cast<int32_t>(watches.size());
      ImGui::TableNextRow(0, 16);
      ImGui::TableNextColumn();
      // ImGui tells items apart by label and id; without the row number, two watches with the same
      // expression would clash.
      ImGui::PushID(row);
      const std::string expr = empty ? "" : Cp1252ToUtf8(watches[static_cast<size_t>(row - 1)].Expression);
      if (ImGui::Selectable(expr.c_str(), selectedRow == row,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        selectedRow = row;
        if (ImGui::IsMouseDoubleClicked(0)) Change();
      }
      ImGui::PopID();
      ImGui::TableNextColumn();
      if (!empty) ImGui::TextUnformatted(Cp1252ToUtf8(watches[static_cast<size_t>(row - 1)].Value).c_str());
    }
    ImGui::EndTable();
  }

  void StatusBar() {
    ImGui::Separator();
    ImGui::Text("%s", state.StatusFps.c_str());
    // Fixed positions keep the fields from shifting as the texts before them change length.
    ImGui::SameLine(60);
    ImGui::Text("%s", state.StatusInstances.c_str());
    ImGui::SameLine(120);
    ImGui::Text("%s", state.StatusMouse.c_str());
  }

  void InfoWindow(RDebugInfoWindow& w, int index) {
    if (!w.Visible) return;
    // Each window opens 16 pixels further right and down, starting over after eight: index 3 is
    // offset by 48, index 8 by 0 again.
    const float offset = static_cast<float>(16 * (index % 8));
    // The position is set each time the window appears, the size only the first time, so a size
    // chosen by the user survives closing and showing it again.
    ImGui::SetNextWindowPos(ImVec2(kMinWidth + 4 + offset, 4 + offset), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(kInfoWidth, kInfoHeight), ImGuiCond_FirstUseEver);
    // ImGui does not show what follows "##" but counts it in the window's id, so windows with
    // equal captions stay separate.
    const std::string title = Cp1252ToUtf8(w.Caption) + "##info" + std::to_string(index);
    // Passing the flag gives the window a close button that clears Visible directly.
    if (ImGui::Begin(title.c_str(), &w.Visible)) {
      if (ImGui::SmallButton("Save")) {
        RDebugInfoWindow* shown = &w;
        Ask("Save the information", "File name", "", [this, shown](const std::string& f) {
          FILE* out = std::fopen(f.c_str(), "wb");
          // A file that cannot be opened and a short write both end in the message; the null test
          // comes first so fwrite never gets a null file. The bytes are saved as the state holds
          // them, not in the UTF-8 form shown below.
          if (out == nullptr || std::fwrite(shown->Text.data(), 1, shown->Text.size(), out) != shown->Text.size())
            Tell("Cannot write file \"" + f + "\".");
          if (out != nullptr) std::fclose(out);
        });
      }
      const std::string text = Cp1252ToUtf8(w.Text);
      ImGui::BeginChild("InfoMemo", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
      ImGui::TextUnformatted(text.c_str());
      ImGui::EndChild();
    }
    // Unlike tables and popups, a window needs its End even when Begin returned false.
    ImGui::End();
  }

  void Popups() {
    // The popup is opened here and not in Ask because ImGui ties its id to the window or menu
    // being built, and Ask is called from several. Opening and beginning it must happen in the
    // same place.
    if (query.Opening) {
      ImGui::OpenPopup("##query");
      query.Opening = false;
    }
    if (ImGui::BeginPopupModal("##query", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::TextUnformatted(query.Title.c_str());
      ImGui::TextUnformatted(query.Prompt.c_str());
      // Only in the frame in which the box appears; asking every frame would keep pulling the
      // focus back from the buttons.
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      const bool entered = ImGui::InputText("##text", query.Text, sizeof query.Text,
                                            ImGuiInputTextFlags_EnterReturnsTrue);
      if (ImGui::Button("OK") || entered) {
        ImGui::CloseCurrentPopup();
        const std::string answer = Utf8ToCp1252(query.Text);
        // The callback moves into the queued command, which no longer depends on query, so it may
        // itself ask a new question. Cancel queues nothing.
        auto confirmed = std::move(query.Confirmed);
        if (confirmed) Later([confirmed, answer] { confirmed(answer); });
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    if (messageOpening) {
      ImGui::OpenPopup("##message");
      messageOpening = false;
    }
    if (ImGui::BeginPopupModal("##message", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::TextUnformatted(message.c_str());
      if (ImGui::Button("OK")) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
  }

  bool AnyInfoWindow() {
    bool any = state.GlobalsWindow().Visible || state.InstancesWindow().Visible || state.MessagesWindow().Visible;
    for (const RDebugInfoWindow& local : state.LocalWindows()) any = any || local.Visible;
    return any;
  }

  void Draw() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Information windows open beside the watches: the window grows to
    // hold them.
    const bool info = AnyInfoWindow();
    // With information windows the size becomes at least 580 x 526 (276 + 296 + 8 by 518 + 8). A
    // larger window is left alone, and it does not shrink again when they close.
    if (info && (w < kMinWidth + kInfoWidth + 8 || h < kInfoHeight + 8)) {
      w = std::max(w, kMinWidth + kInfoWidth + 8);
      h = std::max(h, kInfoHeight + 8);
      SDL_SetWindowSize(window, w, h);
    }
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // The watch panel fills the whole window when alone and keeps to the left 276 pixels when
    // information windows share it.
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(info ? kMinWidth : w), static_cast<float>(h)));
    ImGui::Begin("Debug Information", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    Menus();
    ToolBar();
    // The 110 pixels are what the menu, the tool bar and the status line share around the grid.
    WatchGrid(static_cast<float>(h) - 110.0f);
    StatusBar();
    Popups();
    ImGui::End();
    InfoWindow(state.GlobalsWindow(), 0);
    InfoWindow(state.InstancesWindow(), 1);
    InfoWindow(state.MessagesWindow(), 2);
    // Indices 0 to 2 belong to the fixed windows; the index is part of the title, so the local
    // ones must go on from 3.
    int index = 3;
    for (RDebugInfoWindow& local : state.LocalWindows()) InfoWindow(local, index++);
  }
};

std::unique_ptr<PlatformDebugWindow> PlatformDebugWindow::Open(CDebugState& state) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  // Creating a GL context makes it current, so the one in use before is noted here and restored on
  // the way out.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_Window* window = SDL_CreateWindow("Debug Information", 10, 10, kMinWidth, kMinHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP);
  if (window == nullptr) return nullptr;
  SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SDL_DestroyWindow(window);
    if (previousWindow != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return nullptr;
  }
  // Swapping must not wait for the display's refresh, or this second window would slow the game's
  // loop. The setting belongs to the current context, so it is made before switching back.
  SDL_GL_SetSwapInterval(0);
  std::unique_ptr<PlatformDebugWindow> made(new PlatformDebugWindow());
  made->impl_ = std::make_unique<Impl>(state);
  Impl& impl = *made->impl_;
  impl.window = window;
  impl.context = context;
  impl.id = SDL_GetWindowID(window);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Without a file name ImGui neither reads nor writes its layout file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  SDL_GetEventFilter(&impl.previousFilter, &impl.previousData);
  // SDL keeps this raw pointer. The Impl lives on the heap, so its address stays the same when the
  // returned pointer is moved, and the destructor takes the filter out again.
  SDL_SetEventFilter(&Impl::Filter, &impl);
  if (previousWindow != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
  return made;
}

PlatformDebugWindow::~PlatformDebugWindow() {
  // After the video layer went at the end of the run there is nothing
  // left to release.
  if (impl_ == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // The filter goes first, so no event can reach ImGui or this Impl while they are being taken
  // down.
  SDL_SetEventFilter(impl_->previousFilter, impl_->previousData);
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  // The renderer's shutdown deletes GL objects, which needs their own context current. After it
  // come ImGui's context, the GL context and last the window, each one still needed by the step
  // before.
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  // If this window was the current one it has just been destroyed and cannot be made current
  // again.
  if (previousWindow != nullptr && previousWindow != impl_->window) SDL_GL_MakeCurrent(previousWindow, previousContext);
}

bool PlatformDebugWindow::IsOpen() const { return impl_->open; }

void PlatformDebugWindow::Frame() {
  Impl& impl = *impl_;
  if (impl.closeAsked) {
    impl.closeAsked = false;
    // Closing while paused ends the game; while running it only hides.
    if (impl.state.CanRun()) impl.state.Stop();
    // The window is only hidden; it is destroyed with this object.
    SDL_HideWindow(impl.window);
    impl.open = false;
  }
  // A step run from this window refreshes the state again: its picture
  // waits for the next frame.
  if (!impl.open || impl.drawing) return;
  impl.drawing = true;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_GL_MakeCurrent(impl.window, impl.context);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  impl.Draw();
  ImGui::Render();
  int w = 0, h = 0;
  // The size is asked for in pixels, which on dense displays can exceed the window size used for
  // the layout.
  SDL_GL_GetDrawableSize(impl.window, &w, &h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(impl.window);
  if (previousWindow != nullptr) SDL_GL_MakeCurrent(previousWindow, previousContext);
  std::vector<std::function<void()>> commands;
  // Taking the list out first lets a command queue further ones without disturbing the loop; those
  // wait for the next frame.
  commands.swap(impl.pending);
  for (const std::function<void()>& command : commands) command();
  // Cleared only after the commands: a nested Frame still handles a request to close but returns
  // before drawing.
  impl.drawing = false;
}

}  // namespace vorlan
