struct NotImpl;
