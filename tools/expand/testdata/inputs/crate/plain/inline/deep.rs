pub struct DeepInPlainFolder;
