// The main form's side of the movies: the movie panel drawn over the stage
// in the window, the stage shown again where the panel was, the error box,
// and the journal line of a movie that did not open. The form runs the
// movies' pass on every idle moment and closes the movie at the end of play.
#pragma once

#include <string>

#include "audio/movies.h"
#include "platform/platform.h"

namespace zuk {

class TEngineMainForm;

class FormMovie final : public MoviesHost {
 public:
  FormMovie(TEngineMainForm& form, platform::Platform& platform, ZUKScript& script, ZUKFile& files,
            std::string dataFolder);
  FormMovie(const FormMovie&) = delete;
  FormMovie& operator=(const FormMovie&) = delete;

  Movies& movies() { return movies_; }

  platform::Size StageSize() override;
  void PresentStage(const platform::Rect& rect) override;
  void PresentMoviePicture(const platform::PixelView& picture, const platform::Rect& rect) override;
  void ShowScriptError(std::string_view cp932Text) override;
  void Note(std::string_view text) override;

 private:
  TEngineMainForm& form_;
  platform::Platform& platform_;
  ZUKScript& script_;
  Movies movies_;
};

}  // namespace zuk
