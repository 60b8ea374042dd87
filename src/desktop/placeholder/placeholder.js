// Stand-in for the built UI: joins the channel like the UI does and asks the
// window to show, so the program behaves the same before the UI exists.
new QWebChannel(qt.webChannelTransport, (channel) => {
  const kovrane = channel.objects.kovrane;
  kovrane.ready();
  kovrane.invoke("placeholder-show", "show_main_window", "{}");
});
