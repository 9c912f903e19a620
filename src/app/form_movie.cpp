/*
 * Connects the movie player with the form: size questions and pictures go to the window,
 * repainting to the form's stage, and errors and notes to the script and the journal.
 */
#include "app/form_movie.h"

#include "app/engine_main_form.h"
#include "script/journal.h"

namespace zuk {

// movies_ is declared last, so the references these methods use are bound before it receives
// *this.
FormMovie::FormMovie(TEngineMainForm& form, platform::Platform& platform, ZUKScript& script, ZUKFile& files,
                     std::string dataFolder)
    : form_(form), platform_(platform), script_(script),
      movies_(script, files, platform.movies, *this, std::move(dataFolder)) {
  movies_.Install();
}

platform::Size FormMovie::StageSize() {
  if (platform_.window) return platform_.window->ClientSize();
  return platform::Size{form_.config().stageWidth, form_.config().stageHeight};
}

void FormMovie::PresentStage(const platform::Rect& r) {
  // A form without a stage repaints nothing.
  if (form_.stage()) form_.stage()->stage().PresentStage(false, TRect{r.left, r.top, r.right, r.bottom});
}

void FormMovie::PresentMoviePicture(const platform::PixelView& picture, const platform::Rect& rect) {
  if (platform_.window) platform_.window->Present(picture, rect);
}

void FormMovie::ShowScriptError(std::string_view text) { script_.ShowScriptError(text); }

void FormMovie::Note(std::string_view text) {
  if (Journal().isOpen()) Journal().WriteJournalLine("Movie: " + std::string(text));
}

}  // namespace zuk
