fn f() { let x = 0x1f_u8 + 1.5e3f64; let s = r#"raw "str""#; let c = '\n'; let b = b"bytes\x00"; let cs = c"c"; /* nested /* comment */ */ }
