<?xml version="1.0" encoding="UTF-8"?>
<game>
  <level src="one.xml" theme="default"/>
  <!-- a second level -->
  <level src="one.xml"/>
  <other src="x"/>
</game>
