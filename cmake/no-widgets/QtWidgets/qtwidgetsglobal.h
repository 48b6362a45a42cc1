// Seen first by the layers below the views (base, app, the areas' models): every
// header of Qt's widget modules includes this one, so a widget there stops the build.
#error "a widget header in a layer below the views: models hand widgets nothing; put it in a view/"
