#include "ui/app_state.h"

namespace veq {

AppContext& App() {
  static AppContext context;
  return context;
}

}  // namespace veq
