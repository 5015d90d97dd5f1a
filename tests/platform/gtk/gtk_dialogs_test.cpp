/*
 * Works the GTK dialogs as a user would and checks the settings, preview calls and labels that
 * follow. The colour and web address tests need no display, while the dialog tests are skipped
 * without one. GtkDialogHost owns the dialogs and edits the fixture's settings_ directly, so a
 * changed control shows there at once and as calls recorded by the preview. A closed window goes
 * away only while the main loop runs, so tests pump the loop until the host has let go of the
 * dialog or the window is freed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/gtk_color.h"
#include "platform/gtk/gtk_dialog_host.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(GtkColor, RedIsTheLowByte) {
  struct Case {
    ColorRef color;
    double red, green, blue;
  };
  for (const Case& c :
       {Case{0x0000FF, 1, 0, 0}, Case{0x00FF00, 0, 1, 0}, Case{0xFF0000, 0, 0, 1},
        Case{kNavy, 0, 0, 128 / 255.0}, Case{kPurple, 128 / 255.0, 0, 128 / 255.0}}) {
    const GdkRGBA rgba = ToGdkRgba(c.color);
    EXPECT_DOUBLE_EQ(rgba.red, c.red) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(rgba.green, c.green) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(rgba.blue, c.blue) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(rgba.alpha, 1.0);
    EXPECT_EQ(FromGdkRgba(rgba), c.color);
  }
  EXPECT_EQ(CssColor(kNavy), "#000080");
  // CSS writes red first, so the bytes change places: 0x007FFF holds red FF, green 7F and blue 00.
  EXPECT_EQ(CssColor(0x007FFF), "#ff7f00");
}

TEST(GtkColor, RoundTripsEveryChannelValue) {
  for (ColorRef v = 0; v <= 0xFF; ++v) {
    // Each channel takes all 256 values once: red rises, green falls, and blue steps by 7, which
    // is odd and so repeats nothing modulo 256. For v = 2 the colour is 0x0EFD02.
    const ColorRef color = v | (0xFF - v) << 8 | ((v * 7) & 0xFF) << 16;
    ASSERT_EQ(FromGdkRgba(ToGdkRgba(color)), color) << std::hex << color;
  }
}

TEST(GtkColor, ChooserFractionsRoundAndClamp) {
  // 0.5 * 255 is 127.5 and rounds up to 0x80, 0.999 gives 0xFF and 0.001 gives 0. Alpha is
  // dropped, as a ColorRef has no place for it.
  EXPECT_EQ(FromGdkRgba(GdkRGBA{0.5, 0.999, 0.001, 0.3}), 0x00FF80u);
  EXPECT_EQ(FromGdkRgba(GdkRGBA{-0.2, 1.5, 0.0, 1.0}), 0x00FF00u);
}

TEST(GtkShell, OpensOnlyHttpsAddresses) {
  std::vector<std::string> launched;
  // The launcher is passed in, so the test collects addresses and no browser opens.
  GioShell shell([&](const std::string& uri) { launched.push_back(uri); });
  for (std::u16string_view refused :
       {u"http://brontavellicor.example", u"file:///etc/passwd", u"javascript:alert(1)",
        u"https://", u"https:///path", u"brontavellicor.example", u"https://a b.example", u""}) {
    // The list covers other schemes, a missing scheme, a missing host, a space inside the host and
    // an empty string.
    shell.OpenWebAddress(refused);
  }
  EXPECT_THAT(launched, IsEmpty());
  shell.OpenWebAddress(MakerWebAddress());
  // The scheme is matched in either case, and the address is passed on as it was written.
  shell.OpenWebAddress(u"HTTPS://Brontavellicor.example/about");
  EXPECT_THAT(launched, ElementsAre("https://brontavellicor.example",
                                    "HTTPS://Brontavellicor.example/about"));
}

// Draws nothing and notes the calls in order, so a test can compare the exact sequence that a
// control sets off.
class GtkRecordingPreview : public ClockPreview {
 public:
  void RenderFace() override { calls.push_back("RenderFace"); }
  void RenderFrame() override { calls.push_back("RenderFrame"); }
  void Flip() override { calls.push_back("Flip"); }
  void ClockTimerTimer() override { calls.push_back("ClockTimerTimer"); }
  std::vector<std::string> calls;
};

// Tells whether a GObject is still alive without keeping it so.
class Watch {
 public:
  explicit Watch(gpointer object) { g_weak_ref_init(&ref_, object); }
  ~Watch() { g_weak_ref_clear(&ref_); }
  // GObject remembers the address of ref_, so a copy of its bytes would not be a valid weak
  // reference.
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool Alive() {
    // Returns a strong reference when the object still lives. It has to be given back, or asking
    // would itself keep the object alive.
    gpointer object = g_weak_ref_get(&ref_);
    if (object != nullptr) g_object_unref(object);
    return object != nullptr;
  }

 private:
  GWeakRef ref_;
};

// Runs the main loop until the condition holds and returns false after three seconds. The
// condition is tested first, so one that already holds costs no wait.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the call from blocking; otherwise a loop with no events would never come back to
    // the deadline. The short sleep spares the processor when nothing was ready.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Handles events until none is ready. It has no time limit, so a source that is always ready would
// hold it here.
void PumpPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// All seven colours differ, so a control wired to the wrong setting shows up in the comparison.
// The two levels differ from each other for the same reason.
FaceSettings GtkEdited() {
  FaceSettings s;
  s.BKColor = 0x112233;
  s.FrameColor = 0x445566;
  s.SpotsColor = 0x778899;
  s.DotsColor = 0xAABBCC;
  s.PinColor = 0xDDEEFF;
  s.HandsColor = 0x0000FF;
  s.SecColor = 0xFF0000;
  s.Frame = false;
  s.Spots = true;
  s.Dots = false;
  s.Sec = true;
  s.SetBackLevel(20);
  s.SetTotalLevel(5);
  return s;
}

class GtkDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so GTK is initialised once for the process and later tests reuse the answer.
    static const bool display = gtk_init_check(nullptr, nullptr) != FALSE;
    if (!display) GTEST_SKIP() << "no display to open windows on";
    // Adopt takes over the reference that gdk_pixbuf_new returns, so none is added or left over.
    icon_ = GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48));
    gdk_pixbuf_fill(icon_.Get(), 0x3060C0FF);
    host_ = std::make_unique<GtkDialogHost>(settings_, preview_, icon_.Get(), icon_.Get());
  }
  void TearDown() override {
    // The host goes first, then the loop is emptied, so that work queued by closing windows does
    // not run into the next test. After a skipped SetUp host_ is still null and the reset does
    // nothing.
    host_.reset();
    PumpPending();
  }

  // The reference is good only until the host drops the dialog; after closing the window a test
  // must fetch it again.
  GtkFaceDialog& OpenFace() {
    host_->ShowFaceDialog();
    return *host_->FaceDialogWindow();
  }

  // Compares what the widgets show with the given settings. The numbers of the boxes do not follow
  // the order of the fields: ColorBox4 is the pin and ColorBox7 the dots.
  void ExpectControlsShow(const FaceSettings& s) {
    GtkFaceDialog& face = *host_->FaceDialogWindow();
    EXPECT_EQ(gtk_range_get_value(face.TrackBar(FaceTrackBar::TrackBar1)), s.BLT);
    EXPECT_EQ(gtk_range_get_value(face.TrackBar(FaceTrackBar::TrackBar2)), s.BLB);
    const std::pair<FaceColorBox, ColorRef> colors[] = {
        {FaceColorBox::ColorBox1, s.BKColor},    {FaceColorBox::ColorBox2, s.FrameColor},
        {FaceColorBox::ColorBox3, s.SpotsColor}, {FaceColorBox::ColorBox4, s.PinColor},
        {FaceColorBox::ColorBox5, s.HandsColor}, {FaceColorBox::ColorBox6, s.SecColor},
        {FaceColorBox::ColorBox7, s.DotsColor}};
    for (const auto& [box, color] : colors) {
      EXPECT_EQ(face.ColorBox(box).Selected(), color) << "ColorBox" << static_cast<int>(box);
    }
    const std::pair<FaceCheckBox, bool> checks[] = {{FaceCheckBox::CheckBox2, s.Frame},
                                                    {FaceCheckBox::CheckBox3, s.Spots},
                                                    {FaceCheckBox::CheckBox4, s.Sec},
                                                    {FaceCheckBox::CheckBox5, s.Dots}};
    for (const auto& [box, on] : checks) {
      EXPECT_EQ(gtk_toggle_button_get_active(face.CheckBox(box)) != FALSE, on)
          << "CheckBox" << static_cast<int>(box);
    }
  }

  // The host keeps using the settings and the preview, so they are declared above it and destroyed
  // after it.
  FaceSettings settings_ = GtkEdited();
  GtkRecordingPreview preview_;
  GObjectPtr<GdkPixbuf> icon_;
  std::unique_ptr<GtkDialogHost> host_;
};

TEST_F(GtkDialogsTest, FaceDialogShowsTheSettingsAndChangesNone) {
  GtkFaceDialog& face = OpenFace();
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(face.Window())));
  EXPECT_EQ(std::string(gtk_window_get_title(face.Window())).size(), 22u);
  ExpectControlsShow(GtkEdited());
  // The levels run from 0 to 32: 20 / 32 is 62.5%, shown as 63%, and 5 / 32 is 15.6%, shown as
  // 16%.
  EXPECT_STREQ(gtk_label_get_text(face.Label(FaceLabel::Label1)),
               "Backface Color ( Blending : 63% ):");
  EXPECT_STREQ(gtk_label_get_text(face.Label(FaceLabel::Label3)), "Total Blending : 16%");
  // Setting a range, toggle or list makes GTK emit its change signal, so filling the controls must
  // not write anything back.
  EXPECT_EQ(settings_, GtkEdited());
}

// The dialog tests run on an X server without a compositor: the Face dialog
// says, in the interface language, why blending darkens there.
TEST_F(GtkDialogsTest, FaceDialogNotesTheMissingCompositorInTheInterfaceLanguage) {
  if (gdk_screen_is_composited(gdk_screen_get_default())) GTEST_SKIP() << "a compositor runs";
  const std::pair<LanguageId, const char*> cases[] = {
      {LanguageId::Persian, "بدون کامپوزیتور، آمیختگی فقط تیره می‌کند."},
      {LanguageId::Tajik, "Бе композитор омехташавӣ танҳо тира мекунад."},
      {LanguageId::English, "Without a compositor, blending only darkens."}};
  for (const auto& [language, text] : cases) {
    // Built without the host, so that each turn can pass its own language.
    GtkFaceDialog face(settings_, preview_, {}, language);
    gtk_widget_show(GTK_WIDGET(face.Window()));
    GtkWidget* note = face.NoCompositorNote();
    EXPECT_TRUE(gtk_widget_get_visible(note)) << static_cast<int>(language);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(note)), text);
    EXPECT_EQ(gtk_widget_get_direction(note) == GTK_TEXT_DIR_RTL, language == LanguageId::Persian);
    // It fits the dialog, under the last track bar.
    int height = 0;
    gtk_widget_get_size_request(note, nullptr, &height);
    GtkAllocation bar{};
    gtk_widget_get_allocation(GTK_WIDGET(face.TrackBar(FaceTrackBar::TrackBar1)), &bar);
    GtkAllocation at{};
    // GTK gives widgets their place while the main loop runs, so the positions to compare are read
    // after pumping.
    PumpPending();
    gtk_widget_get_allocation(note, &at);
    gtk_widget_get_allocation(GTK_WIDGET(face.TrackBar(FaceTrackBar::TrackBar1)), &bar);
    EXPECT_GE(at.y, bar.y + bar.height);
    EXPECT_GT(height, 0);
  }
}

TEST_F(GtkDialogsTest, FaceControlsStoreAndRedraw) {
  GtkFaceDialog& face = OpenFace();

  // Opening the dialog may have called the preview already; clearing the list leaves only the
  // calls of the next step.
  preview_.calls.clear();
  gtk_range_set_value(face.TrackBar(FaceTrackBar::TrackBar1), 9);
  EXPECT_EQ(settings_.BLT, 9);
  // Each step takes 8 from the alpha, so level 9 gives 256 - 72 = 184 and level 32 gives 0.
  EXPECT_EQ(settings_.TotalAlpha, 256 - 72);
  // Total blending leaves the drawn face as it is, so only Flip is expected, while the back level
  // below needs face and frame drawn again first.
  EXPECT_THAT(preview_.calls, ElementsAre("Flip"));

  preview_.calls.clear();
  gtk_range_set_value(face.TrackBar(FaceTrackBar::TrackBar2), 32);
  EXPECT_EQ(settings_.BLB, 32);
  EXPECT_EQ(settings_.BackAlpha, 0);
  EXPECT_STREQ(gtk_label_get_text(face.Label(FaceLabel::Label1)),
               "Backface Color ( Blending : 100% ):");
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip"));

  preview_.calls.clear();
  gtk_toggle_button_set_active(face.CheckBox(FaceCheckBox::CheckBox4), FALSE);
  EXPECT_FALSE(settings_.Sec);
  EXPECT_THAT(preview_.calls, ElementsAre("RenderFace", "RenderFrame", "Flip", "ClockTimerTimer"));

  // A named colour picked in the list, then a custom one from the chooser.
  GtkColorBox& pin = face.ColorBox(FaceColorBox::ColorBox4);
  GtkComboBox* list = GTK_COMBO_BOX(pin.Widget());
  // Entry 0 is the custom colour, so the named colour with index 9 stands at 10.
  gtk_combo_box_set_active(list, 1 + 9);  // Red
  EXPECT_EQ(settings_.PinColor, 0x0000FFu);
  EXPECT_EQ(settings_.HandsColor, GtkEdited().HandsColor);
  EXPECT_EQ(settings_.DotsColor, GtkEdited().DotsColor);
  std::vector<ColorRef> asked_from;
  std::optional<ColorRef> answer;
  // Stands in for the colour dialog, which would wait for a user. The answer is captured by
  // reference, so the test can change it between calls; an empty one means cancelled.
  pin.SetChooser([&](GtkWidget*, ColorRef current) {
    asked_from.push_back(current);
    return answer;
  });
  gtk_combo_box_set_active(list, 0);  // the custom entry, cancelled
  // After a cancel the list must go back to Red. If it stayed on entry 0, choosing that entry
  // again would be no change and the chooser would not be asked a second time.
  EXPECT_EQ(gtk_combo_box_get_active(list), 1 + 9);
  EXPECT_EQ(settings_.PinColor, 0x0000FFu);
  answer = 0x123456;
  gtk_combo_box_set_active(list, 0);
  EXPECT_EQ(settings_.PinColor, 0x123456u);
  EXPECT_EQ(pin.Selected(), 0x123456u);
  // Both questions start from Red, as the cancelled one stored nothing.
  EXPECT_THAT(asked_from, ElementsAre(0x0000FFu, 0x0000FFu));
}

TEST_F(GtkDialogsTest, ColourBoxesShowNamedColoursByNameAndOthersAsCustom) {
  GtkFaceDialog& face = OpenFace();
  const FaceSettings before = settings_;
  GtkColorBox& box = face.ColorBox(FaceColorBox::ColorBox1);
  GtkComboBox* list = GTK_COMBO_BOX(box.Widget());
  // The custom entry and 20 named colours.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(list), nullptr), 21);
  box.Select(0xF0CAA6);  // Sky Blue, an extended colour
  EXPECT_EQ(gtk_combo_box_get_active(list), 1 + 17);
  box.Select(0x804000);  // the default back face, which no entry names
  EXPECT_EQ(gtk_combo_box_get_active(list), 0);
  EXPECT_EQ(box.Selected(), 0x804000u);
  // Select changes only what the box shows; storing is left to a choice made in the list.
  EXPECT_EQ(settings_, before);  // selecting is not choosing
}

TEST_F(GtkDialogsTest, SecondFaceRequestPresentsTheSameWindow) {
  GtkFaceDialog* first = &OpenFace();
  GtkWindow* window = first->Window();
  // Hidden first, so the second request has to show the window again and not merely find it.
  gtk_widget_hide(GTK_WIDGET(window));
  host_->ShowFaceDialog();
  EXPECT_EQ(host_->FaceDialogWindow(), first);
  EXPECT_EQ(host_->FaceDialogWindow()->Window(), window);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
}

TEST_F(GtkDialogsTest, ReopenedFaceDialogIsNewAndShowsTheEdits) {
  GtkFaceDialog& face = OpenFace();
  gtk_toggle_button_set_active(face.CheckBox(FaceCheckBox::CheckBox2), TRUE);
  gtk_range_set_value(face.TrackBar(FaceTrackBar::TrackBar1), 16);
  const FaceSettings edited = settings_;
  ASSERT_TRUE(edited.Frame);

  // Set up while the window still exists, as its pointer is of no use after the close.
  Watch old_window(face.Window());
  // Only queues the close; the window and its dialog go when the loop is pumped. From then on face
  // refers to a dialog that is gone.
  gtk_window_close(face.Window());
  ASSERT_TRUE(PumpUntil([&] { return host_->FaceDialogWindow() == nullptr; }));
  EXPECT_FALSE(old_window.Alive());

  OpenFace();
  ExpectControlsShow(edited);
  EXPECT_STREQ(gtk_label_get_text(host_->FaceDialogWindow()->Label(FaceLabel::Label3)),
               "Total Blending : 50%");
  EXPECT_EQ(settings_, edited);
}

// Delivers a focus change straight to the widget, so no window manager has to move the focus. The
// widget must be realized, as it has no GdkWindow before that.
void SendFocus(GtkWidget* window, bool in) {
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  // gdk_event_free releases the window stored in the event, so the event needs a reference of its
  // own.
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = in;
  gtk_widget_send_focus_change(window, event);
  gdk_event_free(event);
}

TEST_F(GtkDialogsTest, InfoDialogIsReusedAndClosesOnFocusLoss) {
  host_->ShowInfoDialog(true);
  GtkInfoDialog* info = host_->InfoDialogWindow();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(gtk_label_get_text(info->Label(InfoLabel::Label1)), GtkText(InfoHeadingText()));
  EXPECT_EQ(gtk_label_get_text(info->Label(InfoLabel::Label3)), GtkText(InfoBuildText()));
  host_->ShowInfoDialog(false);
  EXPECT_EQ(host_->InfoDialogWindow(), info);

  GtkWidget* window = GTK_WIDGET(info->Window());
  Watch old_window(window);
  // Focus is given first, so that the loss which follows is a real change.
  SendFocus(window, true);
  SendFocus(window, false);  // another window was activated
  ASSERT_TRUE(PumpUntil([&] { return host_->InfoDialogWindow() == nullptr; }));
  EXPECT_FALSE(old_window.Alive());

  host_->ShowInfoDialog(false);
  // Only null is ruled out: the new dialog may be placed at the address of the old one, so
  // comparing pointers would prove nothing.
  EXPECT_NE(host_->InfoDialogWindow(), nullptr);
}

// The link's purple and the build line's navy give way to a high-contrast
// theme's own colours, which are there to be read.
TEST_F(GtkDialogsTest, InfoLabelsTakeAHighContrastThemesColours) {
  // Opens the dialog, reads the colour its style gives the build line, then destroys the window
  // and waits for the host to let go. Each call therefore builds a new dialog under the theme then
  // in force.
  const auto build_line_colour = [&] {
    host_->ShowInfoDialog(false);
    GtkInfoDialog* info = host_->InfoDialogWindow();
    GdkRGBA colour{};
    GtkWidget* label = GTK_WIDGET(info->Label(InfoLabel::Label3));
    gtk_style_context_get_color(gtk_widget_get_style_context(label),
                                gtk_widget_get_state_flags(label), &colour);
    gtk_widget_destroy(GTK_WIDGET(info->Window()));
    PumpUntil([&] { return host_->InfoDialogWindow() == nullptr; });
    return colour;
  };
  const GdkRGBA navy = build_line_colour();
  EXPECT_NEAR(navy.blue, 128.0 / 255, 0.01);
  EXPECT_NEAR(navy.red, 0, 0.01);
  GtkSettings* settings = gtk_settings_get_default();
  gchar* theme = nullptr;
  // The theme belongs to the settings shared by the whole process, so the name is kept and put
  // back for later tests. g_object_get returns a copy that g_free releases.
  g_object_get(settings, "gtk-theme-name", &theme, nullptr);
  g_object_set(settings, "gtk-theme-name", "HighContrastInverse", nullptr);
  const GdkRGBA inverse = build_line_colour();
  g_object_set(settings, "gtk-theme-name", theme, nullptr);
  g_free(theme);
  // Each channel is at most 1, so a sum above 2.5 means that all three are above 0.5.
  EXPECT_GT(inverse.red + inverse.green + inverse.blue, 2.5);  // near white, on black
}

TEST_F(GtkDialogsTest, EscapeClosesEitherDialog) {
  // Held as functions, so each dialog is opened only when its turn comes.
  const std::function<GtkWindow*()> dialogs[] = {
      [&] { return OpenFace().Window(); },
      [&] {
        host_->ShowInfoDialog(false);
        return host_->InfoDialogWindow()->Window();
      },
  };
  for (const auto& open : dialogs) {
    GtkWindow* window = open();
    Watch watched(GTK_WIDGET(window));
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // The event takes its own reference here too, since freeing it gives one up.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->key.keyval = GDK_KEY_Escape;
    event->key.send_event = TRUE;
    gtk_widget_event(GTK_WIDGET(window), event);
    gdk_event_free(event);
    // Waits for the window itself to be freed, which is a stronger sign than the host's pointer
    // turning null; that is checked for both dialogs at the end.
    EXPECT_TRUE(PumpUntil([&] { return !watched.Alive(); }));
  }
  EXPECT_EQ(host_->FaceDialogWindow(), nullptr);
  EXPECT_EQ(host_->InfoDialogWindow(), nullptr);
}

}  // namespace
}  // namespace velmorant
