// The backend of the tests: no display and no audio device. A virtual
// clock that sleeps and waits advance, input scripted at virtual times,
// the frames and sounds captured.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Backend.h"

class HeadlessBackend : public Backend {
 public:
  struct Phrase {
    std::string text;  // "" marks a hush
    std::uint32_t time = 0;
  };
  struct SoundRecord {
    std::string name;
    bool async = false;
    std::uint32_t time = 0;        // tick count when it started
    std::uint32_t durationMs = 0;  // length of the wave
  };

  explicit HeadlessBackend(std::uint32_t startTicks = 1000);

  // Backend
  std::uint32_t Ticks() override { return now_; }
  void Sleep(std::uint32_t ms) override;
  // Advances the clock by `ms`, or only up to a close request scripted
  // within that time.
  void WaitUnlessClosed(std::uint32_t ms);
  std::uint64_t Seed() override { return seed_ + now_; }
  void CreateWindow(const std::string& caption, int w, int h) override;
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetIcon(const std::vector<CursorImage>& images) override { icon_count_ = images.size(); }
  void ShowWindow() override { shown_ = true; }
  void DestroyWindow() override {
    shown_ = false;
    destroyed_ = true;
  }
  void Present(const std::uint32_t* pixels, int w, int h) override;
  TPoint WindowPosition() override { return window_pos_; }
  void SetWindowPosition(TPoint p) override { window_pos_ = p; }
  void Minimize() override;
  void ShowMessage(const std::string& title, const std::string& text, int confirmPad) override;
  bool PollEvent(InputEvent& ev) override;
  bool TakeCloseRequest() override;
  void WaitEvent(std::uint32_t ms) override;
  TPoint PointerPosition() override;
  void PlaceWindowUnderPointer(TPoint grab) override {
    window_pos_ = {delivered_pointer_.X - grab.X, delivered_pointer_.Y - grab.Y};
  }
  void WarpPointer(TPoint p) override;
  void SetDragArea(std::function<bool(TPoint)> area) override { drag_area_ = std::move(area); }
  std::string ClipboardText() override { return clipboard_; }
  void SetTextField(const TRect& field) override { text_field_ = field; }
  CursorHandle CreateCursor(const CursorImage& image) override;
  void SetCursor(CursorHandle cursor, bool visible) override;
  void PlayWave(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async) override;
  void Announce(const std::string& text) override { phrases_.push_back({text, now_}); }
  void Hush() override { phrases_.push_back({"", now_}); }
  bool ShowsControls() override { return shows_controls_; }
  void ShowControls(const std::vector<AccessControl>& controls) override { lists_.push_back(controls); }
  bool ReducedMotion() override { return reduced_motion_; }

  // --- Scripting. Positions are window coordinates at the time of the
  // call; they are kept as screen coordinates, so a window that moves
  // meanwhile sees them where a real pointer would be. Each event happens
  // at the script's time, which starts at the clock and is advanced by
  // Wait(); it is handed out at the first processing point after it.
  HeadlessBackend& At(std::uint32_t ticks);  // script time := ticks
  HeadlessBackend& Wait(std::uint32_t ms);   // script time += ms
  HeadlessBackend& Move(int x, int y);
  HeadlessBackend& Press(TMouseButton b = mbLeft);
  HeadlessBackend& Release(TMouseButton b = mbLeft);
  // Press and release at (x, y) after moving there.
  HeadlessBackend& Click(int x, int y, TMouseButton b = mbLeft);
  // A key pressed; repeat as the keyboard sends it again while it is held.
  // Its place on the keyboard is its key code.
  HeadlessBackend& Key(int vk, TShiftState shift = 0, bool repeat = false);
  // A game controller's button (PAD_*) going down or up.
  HeadlessBackend& Pad(int button, bool down, int device = 0);
  // Down, and up 40 ms later.
  HeadlessBackend& PadPress(int button, int device = 0);
  // The left stick's axis (PAD_AXIS_*) moved to `place`.
  HeadlessBackend& Stick(int axis, int place, int device = 0);
  // Typed text; `code` the place of the key that typed it (0: none, as
  // from an input method), `repeat` typed by that key's repeat.
  HeadlessBackend& Type(const std::string& utf8, int code = 0, bool repeat = false);
  // Text an input method is still composing (a Text that the next replaces).
  HeadlessBackend& Compose(const std::string& utf8);
  HeadlessBackend& Close();
  HeadlessBackend& Restore();
  // A reader activates the control of that id (AccessControl::id).
  HeadlessBackend& Activate(const std::string& id);
  // The window lost what it showed (another window lay over it).
  HeadlessBackend& Expose();
  std::uint32_t ScriptTime() const { return script_time_; }
  // What a desktop that moves windows by itself hears when it asks where
  // a left press at (x, y) moves the window.
  bool DragAreaHas(int x, int y) const { return drag_area_ && drag_area_({x, y}); }
  // Events scripted but not yet handed out.
  std::size_t PendingEvents() const { return queue_.size(); }
  // Lets virtual time pass until every scripted event has been handled:
  // the clock moves to each event's time and messages are processed.
  void RunScript();
  // Advances the clock without processing anything.
  void AdvanceClock(std::uint32_t ms) { now_ += ms; }

  // --- What the test can look at.
  const std::vector<std::uint32_t>& LastFrame() const { return frame_; }
  int FrameWidth() const { return frame_w_; }
  int FrameHeight() const { return frame_h_; }
  int FramesPresented() const { return frames_; }
  TColor FramePixel(int x, int y) const;
  const std::vector<SoundRecord>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::string& Caption() const { return caption_; }
  bool Shown() const { return shown_; }
  bool Minimized() const { return minimized_; }
  bool Destroyed() const { return destroyed_; }
  std::size_t IconCount() const { return icon_count_; }
  // The cursor shown now: the handle given by CreateCursor, or nullptr for
  // the system arrow; and whether the pointer is visible.
  CursorHandle ShownCursor() const { return cursor_; }
  bool CursorVisible() const { return cursor_visible_; }
  const CursorImage* CursorImageOf(CursorHandle h) const;
  // Called after every frame is presented, to look at it as it was shown.
  void OnPresent(std::function<void()> f) { on_present_ = std::move(f); }
  void SetSeed(std::uint64_t s) { seed_ = s; }
  void SetClipboard(const std::string& s) { clipboard_ = s; }
  // The text field as the layer told it last (empty: none takes text).
  TRect TextField() const { return text_field_; }
  // How long a message box stays open before the test's player closes it
  // (a press of its confirming controller button closes it earlier).
  void SetMessageBoxTime(std::uint32_t ms) { message_box_ms_ = ms; }
  TPoint ScreenSize() const { return {1024, 768}; }
  // What the game announced, with its times; a hush is an empty text.
  const std::vector<Phrase>& Phrases() const { return phrases_; }
  void ClearPhrases() { phrases_.clear(); }
  // The controls as handed over last, and every list handed over, a list
  // for each change.
  void SetShowsControls(bool on) { shows_controls_ = on; }
  const std::vector<AccessControl>& Controls() const {
    static const std::vector<AccessControl> none;
    return lists_.empty() ? none : lists_.back();
  }
  const std::vector<std::vector<AccessControl>>& ControlLists() const { return lists_; }
  void ClearControlLists() { lists_.clear(); }
  void SetReducedMotion(bool on) { reduced_motion_ = on; }

 private:
  void Push(InputEvent ev);
  HeadlessBackend& Button(InputEvent::Kind kind, TMouseButton b);
  std::uint32_t now_;
  std::uint32_t script_time_;
  std::uint64_t seed_ = 12345;
  std::deque<InputEvent> queue_;
  std::function<bool(TPoint)> drag_area_;
  TPoint pointer_screen_{0, 0};     // where the scripted pointer is (script side)
  TPoint delivered_pointer_{0, 0};  // where the pointer is as delivered, screen coords
  TPoint window_pos_{0, 0};
  int window_w_ = 0, window_h_ = 0;
  std::vector<std::uint32_t> frame_;
  int frame_w_ = 0, frame_h_ = 0, frames_ = 0;
  std::vector<SoundRecord> sounds_;
  std::vector<std::string> messages_;
  std::string caption_;
  std::string clipboard_;
  TRect text_field_{0, 0, 0, 0};
  bool shown_ = false, minimized_ = false, destroyed_ = false;
  std::size_t icon_count_ = 0;
  std::deque<CursorImage> cursors_;
  CursorHandle cursor_ = nullptr;
  bool cursor_visible_ = true;
  std::uint32_t message_box_ms_ = 0;
  std::function<void()> on_present_;
  std::vector<Phrase> phrases_;
  bool shows_controls_ = true;
  std::vector<std::vector<AccessControl>> lists_;
  bool reduced_motion_ = false;
};
